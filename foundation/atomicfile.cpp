#include "atomicfile.h"

#include "apperror.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        throw AppError(err::BadFileName);
    const QByteArray target = QFile::encodeName(path);
    struct stat st;
    if (::stat(target.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        throw AppError(err::PathFileAccess);
    QFileInfo info(path);
    QByteArray pattern = QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()).left(64) +
                         ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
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
    if (::fsync(fd) != 0)
        fail(errno);
    // mkstemp makes the file private; a written picture gets the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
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
}

}  // namespace fern
