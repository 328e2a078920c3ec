// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileactions.h"

#include "apperror.h"
#include "nativenames.h"
#include "nativepaths.h"
#include "posixfile.h"
#include "trash.h"

#include <QDir>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {
[[noreturn]] void fail(int errnoValue) { throw errorFromErrno(errnoValue); }

// Makes a rename or an unlink in the folder durable; a folder that refuses is no failure of
// the operation itself.
void syncFolder(const QByteArray& folder)
{
    const FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

// Whether the file that is about to be replaced may be: a folder or a special file never,
// and a file this user may not write is refused as a plain write into it would be, even
// though renaming over it would get past its permissions. True when it exists.
bool checkReplaceable(const QByteArray& target)
{
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        fail(errno);
    }
    if (!S_ISREG(st.st_mode))
        throw AppError(err::PathFileAccess);
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        fail(errno);
    return true;
}

void copyOnto(const QByteArray& source, const QByteArray& target)
{
    const FileDescriptor in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail(errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        fail(errno);
    if (!S_ISREG(st.st_mode))
        throw AppError(err::PathFileAccess);

    const QByteArray folder = folderPart(target);
    struct stat folderStat {};
    if (::stat(folder.constData(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        throw AppError(err::PathNotFound);
    checkReplaceable(target);

    QByteArray temporary = joinPath(folder, QByteArrayLiteral(".fernscope-copy-XXXXXX"));
    FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0)
        fail(errno);
    bool placed = false;
    auto removeTemporary = qScopeGuard([&] {
        if (!placed)
            ::unlink(temporary.constData());
    });

    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = readSome(in.get(), buffer.data(), size_t(buffer.size()));
        if (n < 0)
            fail(errno);
        if (n == 0)
            break;
        if (const int e = writeAll(out.get(), buffer.constData(), size_t(n)))
            fail(e);
    }
    // The copy carries the source's permissions (never its set-id bits) and time.
    if (::fchmod(out.get(), st.st_mode & 0777) != 0)
        fail(errno);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    if (::fsync(out.get()) != 0)
        fail(errno);
    // Closing can report a write that failed late (on network file systems, for one).
    if (const int e = out.close())
        fail(e);
    if (::rename(temporary.constData(), target.constData()) != 0)
        fail(errno);
    placed = true;
    syncFolder(folder);
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(path.startsWith(u'/') ? path : currentFolder() + u'/' + path);
}
}  // namespace

bool isExistingFile(const QString& name)
{
    if (name.isEmpty())
        return false;
    struct stat st {};
    return ::stat(nativeName(name).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    const bool ea = ::stat(nativeName(a).constData(), &sa) == 0;
    const bool eb = ::stat(nativeName(b).constData(), &sb) == 0;
    if (ea && eb)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb)
        return false;
    return cleanAbsolute(a) == cleanAbsolute(b);
}

QString replacedFile(const QString& destination) { return fromNativeName(finalTarget(nativeName(destination))); }

void copyFile(const QString& source, const QString& destination)
{
    copyOnto(nativeName(source), finalTarget(nativeName(destination)));
}

void moveFile(const QString& source, const QString& destination, bool replace)
{
    const QByteArray from = nativeName(source);
    const QByteArray to = finalTarget(nativeName(destination));
    struct stat st {};
    if (::stat(to.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        throw AppError(err::PathFileAccess);
    if (replace)
        checkReplaceable(to);
    int result = replace ? ::rename(from.constData(), to.constData())
                         : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace flag: the caller has just seen no destination.
        result = ::rename(from.constData(), to.constData());
    }
    if (result == 0) {
        syncFolder(folderPart(to));
        syncFolder(folderPart(from));
        return;
    }
    if (errno != EXDEV)
        fail(errno);
    // Across file systems: the source goes only once its copy is complete and on disk.
    if (!replace && ::lstat(to.constData(), &st) == 0)
        throw AppError(err::PathFileAccess);
    copyOnto(from, to);
    if (::unlink(from.constData()) != 0)
        fail(errno);
    syncFolder(folderPart(from));
}

Deletion deleteFile(const QString& path, const std::function<bool()>& deleteForGood)
{
    const QByteArray file = nativeName(path);
    struct stat st {};
    if (::lstat(file.constData(), &st) != 0)
        fail(errno);
    if (moveToTrash(path))
        return Deletion::Trashed;
    if (!deleteForGood || !deleteForGood())
        return Deletion::Kept;
    if (::unlink(file.constData()) != 0)
        fail(errno);
    syncFolder(folderPart(file));
    return Deletion::Deleted;
}

}  // namespace fern
