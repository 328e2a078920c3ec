#include "atomicfile.h"

#include "apperror.h"
#include "nativenames.h"
#include "posixfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// Flushes folder's entries to disk; returns 0, the errno of a failed flush, or -1 when the
// folder cannot be opened to be flushed.
int syncFolder(const QByteArray& folder)
{
    const FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return -1;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

// Writes out everything of the file system that holds the first of paths that can be
// opened (for reading or, a file we may only write, for writing); returns 0 or an errno.
int syncFileSystem(const std::vector<QByteArray>& paths)
{
    int e = ENOENT;
    for (const QByteArray& path : paths) {
        for (int mode : {O_RDONLY, O_WRONLY}) {
            const int fd = ::open(path.constData(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            if (fd < 0) {
                e = errno;
                continue;
            }
            e = ::syncfs(fd) == 0 ? 0 : errno;
            ::close(fd);
            return e;
        }
    }
    return e;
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

// The bytes in a new temporary file beside the file path finally names, with the replaced
// file's permissions and group, flushed to disk when flush is set. Throws AppError with
// nothing left behind.
struct Temporary {
    QByteArray temp, target, folder;
};

Temporary writeTemporary(const QString& path, const QByteArray& bytes, bool flush, LinkPolicy links,
                         ExistingFile existing = ExistingFile::Replace)
{
    if (path.isEmpty())
        throw AppError(err::BadFileName);
    const bool follow = links == LinkPolicy::Follow;
    const QByteArray target = follow ? followLinks(nativeName(path)) : nativeName(path);
    struct stat st;
    bool exists = (follow ? ::stat(target.constData(), &st) : ::lstat(target.constData(), &st)) == 0;
    // The rename replaces the link itself; nothing of the file it names is kept or touched.
    if (exists && S_ISLNK(st.st_mode))
        exists = false;
    if (exists && !S_ISREG(st.st_mode))
        throw AppError(err::PathFileAccess);  // a folder, device, pipe or socket is not replaced
    if (exists && existing == ExistingFile::Keep)
        throw AppError(err::FileAlreadyExists);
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
    if (const int e = writeAll(fd, bytes.constData(), size_t(bytes.size())))
        fail(e);
    carryOver(fd, exists ? &st : nullptr);
    if (flush && ::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(pattern.constData());
        throw errorFromErrno(e);
    }
    return {pattern, target, folder};
}

// Renames the temporary file over its target. The file it replaces stays reachable under a
// second name (a hard link) until the folder's new entry is on disk, so that a failed flush
// can put it back; returns that name, or an empty one when there was no file to keep (or the
// file system has no hard links, where a failed flush cannot be undone).
struct Kept {
    QByteArray name;
    bool replaced = false;  // a file was there before
};

Kept putInPlace(const Temporary& t, ExistingFile existing = ExistingFile::Replace)
{
    Kept kept{t.temp + ".old", false};
    struct stat st;
    kept.replaced = ::lstat(t.target.constData(), &st) == 0;
    if (existing == ExistingFile::Keep && kept.replaced && !S_ISLNK(st.st_mode)) {
        ::unlink(t.temp.constData());
        throw AppError(S_ISREG(st.st_mode) ? err::FileAlreadyExists : err::PathFileAccess);
    }
    if (!kept.replaced || !S_ISREG(st.st_mode) || ::link(t.target.constData(), kept.name.constData()) != 0)
        kept.name.clear();
    // Where nothing stood, nothing may be replaced that appeared since the check.
    int moved = -1;
    if (existing == ExistingFile::Keep && !kept.replaced) {
        moved = ::renameat2(AT_FDCWD, t.temp.constData(), AT_FDCWD, t.target.constData(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EEXIST) {
            ::unlink(t.temp.constData());
            throw AppError(err::FileAlreadyExists);
        }
    }
    if (moved != 0 && (existing == ExistingFile::Replace || kept.replaced || errno == EINVAL || errno == ENOSYS))
        moved = ::rename(t.temp.constData(), t.target.constData());
    if (moved != 0) {
        int e = errno;
        ::unlink(t.temp.constData());
        if (!kept.name.isEmpty())
            ::unlink(kept.name.constData());
        throw errorFromErrno(e);
    }
    return kept;
}

// After the folder's flush: drops the kept file once the new name is on disk, or, when the
// flush failed, puts the old file back (removes a new one) so the target is as it was.
void settle(const Temporary& t, const Kept& kept, bool flushed)
{
    if (flushed) {
        if (!kept.name.isEmpty())
            ::unlink(kept.name.constData());
    } else if (!kept.name.isEmpty()) {
        ::rename(kept.name.constData(), t.target.constData());
    } else if (!kept.replaced) {
        ::unlink(t.target.constData());
    }
}

// Flushes the folder's entries, or, for a folder we may write but not read (which cannot be
// opened to be flushed), its file system through the files just put in it.
int flushNames(const QByteArray& folder, const std::vector<QByteArray>& files)
{
    const int e = syncFolder(folder);
    return e < 0 ? syncFileSystem(files) : e;
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes, LinkPolicy links)
{
    const Temporary t = writeTemporary(path, bytes, true, links);
    const Kept kept = putInPlace(t);
    const int e = flushNames(t.folder, {t.target});
    settle(t, kept, e == 0);
    if (e != 0) {
        // The old file is back: a new name that might not survive a crash is no save.
        flushNames(t.folder, {t.target});
        throw errorFromErrno(e);
    }
}

AtomicFileBatch::~AtomicFileBatch() { discard(); }

void AtomicFileBatch::discard()
{
    for (const Pending& p : pending_)
        ::unlink(p.temp.constData());
    pending_.clear();
}

void AtomicFileBatch::add(const QString& path, const QByteArray& bytes)
{
    Temporary t = writeTemporary(path, bytes, false, links_, existing_);
    pending_.push_back({path, std::move(t.temp), std::move(t.target), std::move(t.folder)});
}

std::vector<AtomicFileBatch::Failure> AtomicFileBatch::commit()
{
    std::vector<Failure> failures;
    // The contents first, before any name points at them: one sync for each file system the
    // files are on (usually one), which writes the data of every temporary file.
    std::vector<dev_t> devices;
    for (const Pending& p : pending_) {
        struct stat st;
        devices.push_back(::stat(p.temp.constData(), &st) == 0 ? st.st_dev : dev_t(-1));
    }
    std::vector<bool> lost(pending_.size(), false);
    std::vector<dev_t> synced;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (std::find(synced.begin(), synced.end(), devices[i]) != synced.end())
            continue;
        synced.push_back(devices[i]);
        std::vector<QByteArray> ways{pending_[i].folder};
        for (size_t j = i; j < pending_.size(); ++j)
            if (devices[j] == devices[i])
                ways.push_back(pending_[j].temp);
        if (const int e = syncFileSystem(ways)) {
            // The data may not be on disk: no target is replaced by what might be lost.
            for (size_t j = i; j < pending_.size(); ++j) {
                if (devices[j] == devices[i]) {
                    ::unlink(pending_[j].temp.constData());
                    failures.push_back({pending_[j].path, errorFromErrno(e)});
                    lost[j] = true;
                }
            }
        }
    }
    // Then the names, and one flush of each folder for its new entries.
    struct Placed {
        Pending pending;
        Kept kept;
    };
    std::vector<Placed> placed;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (lost[i])
            continue;
        Pending& p = pending_[i];
        try {
            Kept kept = putInPlace({p.temp, p.target, p.folder}, existing_);
            placed.push_back({std::move(p), std::move(kept)});
        } catch (const AppError& e) {
            failures.push_back({p.path, e});
        }
    }
    pending_.clear();
    std::vector<QByteArray> folders;
    for (const Placed& p : placed) {
        if (std::find(folders.begin(), folders.end(), p.pending.folder) != folders.end())
            continue;
        folders.push_back(p.pending.folder);
        std::vector<QByteArray> files;
        for (const Placed& q : placed)
            if (q.pending.folder == p.pending.folder)
                files.push_back(q.pending.target);
        const int e = flushNames(p.pending.folder, files);
        for (const Placed& q : placed) {
            if (q.pending.folder != p.pending.folder)
                continue;
            settle({q.pending.temp, q.pending.target, q.pending.folder}, q.kept, e == 0);
            // A file whose name may not survive a crash is not reported as written: it is
            // as it was before the batch.
            if (e != 0)
                failures.push_back({q.pending.path, errorFromErrno(e)});
        }
        if (e != 0)
            flushNames(p.pending.folder, files);
    }
    return failures;
}

}  // namespace fern
