// SPDX-License-Identifier: GPL-3.0-or-later
#include "trash.h"

#include "apperror.h"
#include "nativenames.h"
#include "nativepaths.h"
#include "posixfile.h"

#include <QList>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {
struct TrashPlace {
    QByteArray folder;
    QByteArray notesRelativeTo;  // empty: the home trash, whose notes hold absolute paths
};

// A folder of this user's own, not a link to one (which could lead files anywhere).
bool isOwnFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Makes the folder when it is missing; true when it is then a folder of this user's own.
bool ensureOwnFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    return errno == EEXIST && isOwnFolder(path);
}

// A folder that is there or has just been made; the home trash is the user's own to place,
// so a link to a folder elsewhere counts as well.
bool ensureFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    struct stat st {};
    return errno == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The home trash and its missing parents, made private (0700) so that no other user reads them.
bool ensureHomeTrash(const QByteArray& trash)
{
    struct stat st {};
    if (::stat(trash.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QByteArray parent = folderPart(trash);
    if (parent != trash && ::stat(parent.constData(), &st) != 0 && !ensureHomeTrash(parent))
        return false;
    return ensureFolder(trash);
}

// The device of the nearest part of path that exists.
dev_t deviceOf(QByteArray path)
{
    struct stat st {};
    while (::stat(path.constData(), &st) != 0) {
        const QByteArray up = folderPart(path);
        if (up == path)
            return 0;
        path = up;
    }
    return st.st_dev;
}

// The top folder of the mount that holds folder: the last one up whose device is the same.
QByteArray mountTop(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray up = folderPart(folder);
        struct stat st {};
        if (::stat(up.constData(), &st) != 0 || st.st_dev != device)
            break;
        folder = up;
    }
    return folder;
}

// The trashes that could take a file on device in folder, best first.
QList<TrashPlace> trashesFor(const QByteArray& folder, dev_t device)
{
    const QByteArray home = nativeName(homeTrashFolder());
    if (deviceOf(home) == device)
        return {{home, {}}};
    const QByteArray top = mountTop(folder, device);
    const QByteArray uid = QByteArray::number(::geteuid());
    QList<TrashPlace> places;
    // A shared ".Trash" counts only when the administrator made it safe to share: a real
    // folder, not a link, with the sticky bit so that no user can remove another's files.
    const QByteArray shared = joinPath(top, ".Trash");
    struct stat st {};
    if (::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
        places.append({joinPath(shared, uid), top});
    places.append({joinPath(top, ".Trash-" + uid), top});
    return places;
}

// 0 when the whole note is written and on disk, else the errno of the failure.
int writeNote(int fd, const QByteArray& note)
{
    if (const int e = writeAll(fd, note.constData(), size_t(note.size())))
        return e;
    return ::fsync(fd) == 0 ? 0 : errno;
}

enum class Placing { Done, CannotTake };

Placing placeInTrash(const QByteArray& file, const QByteArray& absolute, const TrashPlace& trash, const QDateTime& when)
{
    const QByteArray files = joinPath(trash.folder, "files"), info = joinPath(trash.folder, "info");
    const bool home = trash.notesRelativeTo.isEmpty();
    // A trash at the top of a shared mount must be this user's own, made by nobody else and
    // leading nowhere else: others can write there.
    const bool made = home ? ensureHomeTrash(trash.folder) && ensureFolder(files) && ensureFolder(info)
                           : ensureOwnFolder(trash.folder) && ensureOwnFolder(files) && ensureOwnFolder(info);
    if (!made)
        return Placing::CannotTake;

    QByteArray original = absolute;
    if (!home) {
        // A trash at the top of a mount notes the path from that top, so that the mount
        // may be mounted elsewhere and the file still go back.
        const QByteArray top = trash.notesRelativeTo == "/" ? QByteArray("/") : trash.notesRelativeTo + '/';
        if (absolute.startsWith(top))
            original = absolute.mid(top.size());
    }
    const QByteArray note = "[Trash Info]\nPath=" + original.toPercentEncoding("/") + "\nDeletionDate=" +
                            when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + "\n";
    const QByteArray base = namePart(absolute);
    for (int n = 1; n < 10000; ++n) {
        // The note, made exclusively, reserves the name; then the file takes it.
        const QByteArray name = n == 1 ? base : base + '.' + QByteArray::number(n);
        const QByteArray notePath = joinPath(info, name + ".trashinfo");
        FileDescriptor fd(::open(notePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.isOpen()) {
            if (errno == EEXIST)
                continue;
            return Placing::CannotTake;
        }
        int why = writeNote(fd.get(), note);
        if (const int closed = fd.close(); closed != 0 && why == 0)
            why = closed;
        if (why != 0) {
            // A trashed file without its note could never be put back: nothing is moved.
            ::unlink(notePath.constData());
            throw errorFromErrno(why);
        }
        if (::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, joinPath(files, name).constData(), RENAME_NOREPLACE) ==
            0)
            return Placing::Done;
        why = errno;
        ::unlink(notePath.constData());
        if (why == EEXIST)
            continue;  // a file without its note holds the name
        if (why == EXDEV || why == EINVAL || why == ENOSYS)
            return Placing::CannotTake;  // not on the file's own file system after all
        throw errorFromErrno(why);
    }
    return Placing::CannotTake;
}
}  // namespace

QString homeTrashFolder()
{
    QString data = environmentName("XDG_DATA_HOME");
    if (!data.startsWith(u'/'))
        data = environmentName("HOME") + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Trash");
}

bool moveToTrash(const QString& path, const QDateTime& when)
{
    const QByteArray file = nativeName(path);
    struct stat st {};
    if (::lstat(file.constData(), &st) != 0)
        throw errorFromErrno(errno);
    const QByteArray absolute = absolutePath(file);
    if (absolute.isEmpty())
        throw errorFromErrno(errno);
    for (const TrashPlace& place : trashesFor(folderPart(absolute), st.st_dev)) {
        if (placeInTrash(file, absolute, place, when) == Placing::Done)
            return true;
    }
    return false;
}

}  // namespace fern
