#include "fileactions.h"

#include "apperror.h"
#include "trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void fail(int errnoValue) { throw errorFromErrno(errnoValue); }

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closing can report a write that failed late (on network file systems, for one).
    void close()
    {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            fail(errno);
    }

private:
    int fd_;
};

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        data += n;
        size -= size_t(n);
    }
}

// Makes a rename or an unlink in the folder durable; a folder that refuses is no failure of
// the operation itself.
void syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The file a destination name writes to: the file a symbolic link names, else the name.
QString writtenFile(const QString& destination)
{
    const QFileInfo info(destination);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}
}  // namespace

bool isExistingFile(const QString& name)
{
    if (name.isEmpty())
        return false;
    struct stat st {};
    return ::stat(native(name).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    const bool ea = ::stat(native(a).constData(), &sa) == 0;
    const bool eb = ::stat(native(b).constData(), &sb) == 0;
    if (ea && eb)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb)
        return false;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void copyFile(const QString& source, const QString& destination)
{
    Descriptor in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail(errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        fail(errno);
    if (!S_ISREG(st.st_mode))
        throw AppError(err::PathFileAccess);

    const QFileInfo target(writtenFile(destination));
    if (target.isDir())
        throw AppError(err::PathFileAccess);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw AppError(err::PathNotFound);

    QByteArray temporary = native(folder + QStringLiteral("/.fernscope-copy-XXXXXX"));
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0)
        fail(errno);
    bool placed = false;
    auto removeTemporary = qScopeGuard([&] {
        if (!placed)
            ::unlink(temporary.constData());
    });

    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), size_t(buffer.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            break;
        writeAll(out.get(), buffer.constData(), size_t(n));
    }
    // The copy carries the source's permissions (never its set-id bits) and time.
    if (::fchmod(out.get(), st.st_mode & 0777) != 0)
        fail(errno);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    if (::fsync(out.get()) != 0)
        fail(errno);
    out.close();
    if (::rename(temporary.constData(), native(target.absoluteFilePath()).constData()) != 0)
        fail(errno);
    placed = true;
    syncFolder(folder);
}

void moveFile(const QString& source, const QString& destination, bool replace)
{
    const QByteArray from = native(source), to = native(destination);
    if (QFileInfo(destination).isDir())
        throw AppError(err::PathFileAccess);
    int result = replace ? ::rename(from.constData(), to.constData())
                         : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace flag: the caller has just seen no destination.
        result = ::rename(from.constData(), to.constData());
    }
    if (result == 0) {
        syncFolder(QFileInfo(destination).absolutePath());
        syncFolder(QFileInfo(source).absolutePath());
        return;
    }
    if (errno != EXDEV)
        fail(errno);
    // Across file systems: the source goes only once its copy is complete and on disk.
    if (!replace && isExistingFile(destination))
        throw AppError(err::PathFileAccess);
    copyFile(source, destination);
    if (::unlink(from.constData()) != 0)
        fail(errno);
    syncFolder(QFileInfo(source).absolutePath());
}

bool deleteFile(const QString& path)
{
    if (moveToTrash(path))
        return true;
    if (::unlink(native(path).constData()) != 0)
        fail(errno);
    syncFolder(QFileInfo(path).absolutePath());
    return false;
}

}  // namespace fern
