#include "atomicfile.h"

#include "apperror.h"
#include "nativenames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file that path finally names once every symbolic link on it is followed; it need not
// exist yet (a dangling link names the file to create). A loop fails as the kernel's does.
QByteArray followLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
        if (n < 0)
            return path;  // not a link (or not there): later steps report what is wrong
        if (size_t(n) >= sizeof buffer)
            throw errorFromErrno(ENAMETOOLONG);
        const QByteArray link(buffer, qsizetype(n));
        path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
    }
    throw errorFromErrno(ELOOP);
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        throw AppError(err::BadFileName);
    const QByteArray target = followLinks(nativeName(path));
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        throw AppError(err::PathFileAccess);  // a folder, device, pipe or socket is not replaced
    const QByteArray folder = folderOf(target);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    QByteArray pattern = folder + "/." + name.left(64) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw errorFromErrno(errno);
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(pattern.constData());
        throw errorFromErrno(e);
    };
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        p += n;
        left -= n;
    }
    carryOver(fd, exists ? &st : nullptr);
    if (::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(pattern.constData());
        throw errorFromErrno(e);
    }
    if (::rename(pattern.constData(), target.constData()) != 0) {
        int e = errno;
        ::unlink(pattern.constData());
        throw errorFromErrno(e);
    }
    syncFolder(folder);
}

}  // namespace fern
