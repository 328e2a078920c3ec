#include "fileservices.h"

#include "apperror.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

struct DirHandle {
    DIR* dir;
    explicit DirHandle(const QString& folder) : dir(::opendir(QFile::encodeName(folder).constData())) {}
    ~DirHandle()
    {
        if (dir)
            ::closedir(dir);
    }
};

bool isDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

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

template <typename Accept>
QStringList scan(const QString& folder, Accept accept)
{
    DirHandle h(folder);
    if (!h.dir)
        throw errorFromErrno(errno);
    int fd = ::dirfd(h.dir);
    QStringList names;
    errno = 0;
    while (const dirent* e = ::readdir(h.dir)) {
        if (!isDot(e->d_name) && accept(fd, e))
            names.append(QFile::decodeName(e->d_name));
        errno = 0;
    }
    if (errno != 0)
        throw errorFromErrno(errno);
    std::sort(names.begin(), names.end(), lessCaseInsensitive);
    return names;
}

}  // namespace

bool lessCaseInsensitive(const QString& a, const QString& b)
{
    int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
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
    QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        throw errorFromErrno(errno);
    int a = 0;
    if (!(st.st_mode & S_IWUSR))
        a |= attr::ReadOnly;
    if (QFileInfo(path).fileName().startsWith(u'.'))
        a |= attr::Hidden;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        a |= attr::System;
    return a;
}

QString existingFileName(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return {};
    return info.fileName();
}

}  // namespace fern
