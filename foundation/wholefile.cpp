#include "wholefile.h"

#include "posixfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

int syncFolder(const std::string& folder)
{
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return errno;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

// The new file takes the replaced one's group and permissions, or what the umask allows.
void carryOver(int fd, const struct stat* old)
{
    if (!old) {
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

int writeWholeFile(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return ENOENT;
    struct stat st;
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    const bool regular = exists && S_ISREG(st.st_mode);
    if (exists && !regular && !S_ISLNK(st.st_mode))
        return EISDIR;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "/." + name.substr(0, 64) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(temp.c_str());
        return e;
    };
    if (const int e = writeAll(fd, bytes.data(), bytes.size()))
        return fail(e);
    carryOver(fd, regular ? &st : nullptr);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return e;
    }
    // The file replaced stays reachable under a second name until the new entry is on disk.
    std::string kept = temp + ".old";
    if (!regular || ::link(path.c_str(), kept.c_str()) != 0)
        kept.clear();
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        if (!kept.empty())
            ::unlink(kept.c_str());
        return e;
    }
    const int e = syncFolder(folder);
    if (e == 0) {
        if (!kept.empty())
            ::unlink(kept.c_str());
        return 0;
    }
    if (!kept.empty())
        ::rename(kept.c_str(), path.c_str());
    else if (!exists)
        ::unlink(path.c_str());
    syncFolder(folder);
    return e;
}

}  // namespace fern
