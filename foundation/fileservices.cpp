/*
 * Lists the visible files or subfolders of a folder, and answers attribute and existence questions
 * for single paths, using POSIX calls on native-encoded names. Failures throw the error built from
 * errno. Both listings go through scan, which reads the directory, skips names starting with a
 * dot, and lets a filter decide on each entry. It then sorts the kept native names with an
 * ASCII-folding byte comparison before converting them back to QString. The same comparison is
 * offered as lessCaseInsensitive, so callers can order other names the same way.
 */
#include "fileservices.h"

#include "apperror.h"
#include "nativenames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

// Closes the directory on every exit, including the throws in scan; dir is null when opendir
// failed, and errno then holds the reason.
struct DirHandle {
    DIR* dir;
    explicit DirHandle(const QString& folder) : dir(::opendir(nativeName(folder).constData())) {}
    ~DirHandle()
    {
        if (dir)
            ::closedir(dir);
    }
};

// Hidden names (".", "..", and every name starting with ".") are left out of both lists, as
// Linux file browsers do; the attribute still reports them as hidden when asked by path.
bool isHidden(const char* n) { return n[0] == '.'; }

// The readdir type is trusted for plain entries. Symlinks and DT_UNKNOWN entries are resolved with
// fstatat, which follows links, so a link to a folder counts as a folder and a broken link as a
// file.
bool entryIsFolder(int dirFd, const dirent* e)
{
    if (e->d_type == DT_DIR)
        return true;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    if (::fstatat(dirFd, e->d_name, &st, 0) != 0)
        return false;
    return S_ISDIR(st.st_mode);
}

// Names are compared as bytes with ASCII letters folded: this keeps a 100,000-file folder
// quick to sort, where a full Unicode case-insensitive compare would dominate the listing.
bool lessFolded(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y;
    }
    // A shorter prefix sorts first. Names equal after folding, such as README and readme, fall to
    // a byte compare that puts the uppercase one first, so the order is total.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

template <typename Accept>
QStringList scan(const QString& folder, Accept accept)
{
    DirHandle h(folder);
    if (!h.dir)
        throw errorFromErrno(errno);
    int fd = ::dirfd(h.dir);
    std::vector<std::string> raw;
    // readdir returns null both at the end and on error, so errno is cleared before each call and
    // checked after the loop to tell the two apart.
    errno = 0;
    while (const dirent* e = ::readdir(h.dir)) {
        if (!isHidden(e->d_name) && accept(fd, e))
            raw.emplace_back(e->d_name);
        errno = 0;
    }
    if (errno != 0)
        throw errorFromErrno(errno);
    std::sort(raw.begin(), raw.end(), lessFolded);
    QStringList names;
    names.reserve(qsizetype(raw.size()));
    for (const std::string& r : raw)
        names.append(fromNativeName(r.data(), qsizetype(r.size())));
    return names;
}

}  // namespace

bool lessCaseInsensitive(const QString& a, const QString& b)
{
    return lessFolded(nativeName(a).toStdString(), nativeName(b).toStdString());
}

QStringList listFiles(const QString& folder, const FilePattern& pattern)
{
    return scan(folder, [&pattern](int fd, const dirent* e) {
        return !entryIsFolder(fd, e) && pattern.matches(e->d_name, std::strlen(e->d_name));
    });
}

QStringList listFolders(const QString& folder)
{
    return scan(folder, [](int fd, const dirent* e) { return entryIsFolder(fd, e); });
}

void checkFolderReadable(const QString& folder)
{
    DirHandle h(folder);
    if (!h.dir)
        throw errorFromErrno(errno);
}

int fileAttributes(const QString& path)
{
    QByteArray native = nativeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        throw errorFromErrno(errno);
    int a = 0;
    // ReadOnly reflects only the owner's write bit, not whether the current user may write.
    if (!(st.st_mode & S_IWUSR))
        a |= attr::ReadOnly;
    // Hidden follows the dot rule on the last path component, the same names the listings leave
    // out.
    if (path.mid(path.lastIndexOf(u'/') + 1).startsWith(u'.'))
        a |= attr::Hidden;
    // Anything that is neither a regular file nor a folder, such as a device, FIFO or socket, is
    // marked System.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        a |= attr::System;
    return a;
}

QString existingFileName(const QString& path)
{
    if (path.isEmpty())
        return {};
    struct stat st;
    // An empty path, a path that cannot be stat'ed, or a folder gives an empty string; otherwise
    // the text after the last slash is returned.
    if (::stat(nativeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace fern
