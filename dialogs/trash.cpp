#include "trash.h"

#include "apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool makeFolder(const QString& path)
{
    if (::mkdir(native(path).constData(), 0700) == 0 || errno == EEXIST)
        return QFileInfo(path).isDir();
    return false;
}

bool writeNote(int fd, const QByteArray& note)
{
    qsizetype done = 0;
    while (done < note.size()) {
        const ssize_t n = ::write(fd, note.constData() + done, size_t(note.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fsync(fd) == 0;
}
}  // namespace

QString homeTrashFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Trash");
}

bool moveToTrash(const QString& path, const QDateTime& when)
{
    const QFileInfo file(path);
    const QString trash = homeTrashFolder();
    if (!QDir().mkpath(QFileInfo(trash).path()) || !makeFolder(trash) ||
        !makeFolder(trash + QStringLiteral("/files")) || !makeFolder(trash + QStringLiteral("/info")))
        return false;

    const QByteArray note = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(file.absoluteFilePath(), "/") +
                            "\nDeletionDate=" + when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + "\n";
    const QString base = file.fileName();
    for (int n = 1; n < 10000; ++n) {
        // The note, made exclusively, reserves the name; then the file takes it.
        const QString name = n == 1 ? base : base + u'.' + QString::number(n);
        const QByteArray info = native(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = writeNote(fd, note);
        ::close(fd);
        if (!written) {
            ::unlink(info.constData());
            return false;
        }
        const QByteArray target = native(trash + QStringLiteral("/files/") + name);
        if (::renameat2(AT_FDCWD, native(path).constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return true;
        const int why = errno;
        ::unlink(info.constData());
        if (why == EEXIST)
            continue;  // a file without its note holds the name
        if (why == EXDEV || why == EINVAL || why == ENOSYS)
            return false;  // another file system: the trash would need a copy
        throw errorFromErrno(why);
    }
    return false;
}

}  // namespace fern
