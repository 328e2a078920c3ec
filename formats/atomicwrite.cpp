// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicwrite.h"

#include "errornumbers.h"
#include "posixfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern::atomic {

namespace {

[[noreturn]] void fail(int errnoValue) { throw Failure{classicErrorFromErrno(errnoValue)}; }

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file that path finally names once every symbolic link on it is followed; it need not
// exist yet (a dangling link names the file to create). A loop fails as the kernel's does.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n < 0)
            return path;  // not a link (or not there): later steps report what is wrong
        if (size_t(n) >= sizeof buffer)
            fail(ENAMETOOLONG);
        const std::string link(buffer, size_t(n));
        path = !link.empty() && link[0] == '/' ? link : folderOf(path) + '/' + link;
    }
    fail(ELOOP);
}

// Flushes folder's entries to disk; returns 0, the errno of a failed flush, or -1 when the
// folder cannot be opened to be flushed.
int syncFolder(const std::string& folder)
{
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return -1;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

// Gives the new file the replaced one's group and permissions, or the usual permissions of
// a new file when there was none.
void carryOver(int fd, const struct stat* old)
{
    if (!old) {
        // mkstemp makes the file private; a new file gets what the umask allows.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        return;
    }
    mode_t mode = old->st_mode & 01777;  // set-id bits are not carried to new contents
    if (::fchown(fd, uid_t(-1), old->st_gid) != 0) {
        // The group cannot be kept: what the old group might do, ours must not.
        struct stat now;
        if (::fstat(fd, &now) == 0 && now.st_gid != old->st_gid)
            mode &= ~mode_t(S_IRWXG);
    }
    ::fchmod(fd, mode);
}

}  // namespace

int syncFileSystem(const std::vector<std::string>& paths)
{
    int e = ENOENT;
    for (const std::string& path : paths) {
        for (int mode : {O_RDONLY, O_WRONLY}) {
            const FileDescriptor fd(::open(path.c_str(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
            if (!fd.isOpen()) {
                e = errno;
                continue;
            }
            return ::syncfs(fd.get()) == 0 ? 0 : errno;
        }
    }
    return e;
}

Temporary writeTemporary(const std::string& path, const char* data, size_t size, bool flush, LinkPolicy links,
                         ExistingFile existing)
{
    if (path.empty())
        throw Failure{err::BadFileName};
    const bool follow = links == LinkPolicy::Follow;
    const std::string target = follow ? followLinks(path) : path;
    struct stat st;
    bool exists = (follow ? ::stat(target.c_str(), &st) : ::lstat(target.c_str(), &st)) == 0;
    // The rename replaces the link itself; nothing of the file it names is kept or touched.
    if (exists && S_ISLNK(st.st_mode))
        exists = false;
    if (exists && !S_ISREG(st.st_mode))
        throw Failure{err::PathFileAccess};  // a folder, device, pipe or socket is not replaced
    if (exists && existing == ExistingFile::Keep)
        throw Failure{err::FileAlreadyExists};
    const std::string folder = folderOf(target);
    const std::string name = target.substr(target.rfind('/') + 1);  // npos + 1 is the whole name
    std::string pattern = folder + "/." + name.substr(0, 64) + ".XXXXXX";
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.isOpen())
        fail(errno);
    auto removeAndFail = [&](int e) {
        fd.reset();
        ::unlink(pattern.c_str());
        fail(e);
    };
    if (const int e = writeAll(fd.get(), data, size))
        removeAndFail(e);
    carryOver(fd.get(), exists ? &st : nullptr);
    if (flush && ::fsync(fd.get()) != 0)
        removeAndFail(errno);
    if (const int e = fd.close()) {
        ::unlink(pattern.c_str());
        fail(e);
    }
    return {pattern, target, folder};
}

Kept putInPlace(const Temporary& t, ExistingFile existing)
{
    Kept kept{t.temp + ".old", false};
    struct stat st;
    kept.replaced = ::lstat(t.target.c_str(), &st) == 0;
    if (existing == ExistingFile::Keep && kept.replaced && !S_ISLNK(st.st_mode)) {
        ::unlink(t.temp.c_str());
        throw Failure{S_ISREG(st.st_mode) ? err::FileAlreadyExists : err::PathFileAccess};
    }
    if (!kept.replaced || !S_ISREG(st.st_mode) || ::link(t.target.c_str(), kept.name.c_str()) != 0)
        kept.name.clear();
    // Where nothing stood, nothing may be replaced that appeared since the check.
    int moved = -1;
    if (existing == ExistingFile::Keep && !kept.replaced) {
        moved = ::renameat2(AT_FDCWD, t.temp.c_str(), AT_FDCWD, t.target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EEXIST) {
            ::unlink(t.temp.c_str());
            throw Failure{err::FileAlreadyExists};
        }
    }
    if (moved != 0 && (existing == ExistingFile::Replace || kept.replaced || errno == EINVAL || errno == ENOSYS))
        moved = ::rename(t.temp.c_str(), t.target.c_str());
    if (moved != 0) {
        const int e = errno;
        ::unlink(t.temp.c_str());
        if (!kept.name.empty())
            ::unlink(kept.name.c_str());
        fail(e);
    }
    return kept;
}

void settle(const Temporary& t, const Kept& kept, bool flushed)
{
    if (flushed) {
        if (!kept.name.empty())
            ::unlink(kept.name.c_str());
    } else if (!kept.name.empty()) {
        ::rename(kept.name.c_str(), t.target.c_str());
    } else if (!kept.replaced) {
        ::unlink(t.target.c_str());
    }
}

int flushNames(const std::string& folder, const std::vector<std::string>& files)
{
    const int e = syncFolder(folder);
    return e < 0 ? syncFileSystem(files) : e;
}

int writeFile(const std::string& path, const char* data, size_t size, LinkPolicy links)
{
    try {
        const Temporary t = writeTemporary(path, data, size, true, links);
        const Kept kept = putInPlace(t);
        const int e = flushNames(t.folder, {t.target});
        settle(t, kept, e == 0);
        if (e != 0) {
            // The old file is back: a new name that might not survive a crash is no save.
            flushNames(t.folder, {t.target});
            return classicErrorFromErrno(e);
        }
        return 0;
    } catch (const Failure& f) {
        return f.number;
    }
}

}  // namespace fern::atomic
