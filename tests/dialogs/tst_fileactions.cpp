// SPDX-License-Identifier: GPL-3.0-or-later
// The file operations of the file maintenance dialog, on real files: none may lose one.

#include "apperror.h"
#include "fileactions.h"
#include "faults.h"
#include "nativenames.h"
#include "nativetree.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using fern::test::FileSizeLimit;
using fern::test::handToUnprivileged;
using fern::test::NativeTemporaryDir;
using fern::test::removeTree;
using fern::test::otherFileSystemFolder;
using fern::test::runUnprivileged;

namespace {
// Reads a whole file through QFile; a file that cannot be opened reads as "<missing>", so checks
// can tell an absent file from an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// A failing QVERIFY or QCOMPARE here returns from this helper only; the calling test goes on,
// already marked failed.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}
struct stat statOf(const QString& path)
{
    // Zero-filled, so a path lstat cannot reach yields mode 0 and inode 0 rather than leftover
    // values; lstat describes a link itself, not its target.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}
// Names in a folder, hidden ones (a temporary copy) included.
QStringList namesIn(const QString& folder)
{
    // Sorted by name, so the tests' expected lists are written in that order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
// Runs one step and gives the number of the AppError it threw, or 0 when it returned normally; any
// other exception passes through.
int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

// Files by their raw bytes: QFile would spell a byte that is no UTF-8 as U+FFFD.
QByteArray rawContents(const QByteArray& path)
{
    // O_CLOEXEC keeps the descriptor out of any program the process starts.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    // Reads until read returns 0 at end of file or -1 on an error; an error part-way gives back
    // what was read so far.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}
bool rawWrite(const QByteArray& path, const QByteArray& bytes, mode_t mode = 0644)
{
    // The mode applies only when the file is created; an existing file is truncated and keeps its
    // mode.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // One write call; a short write counts as failure.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // The result of close counts too, and both must succeed for true.
    return ::close(fd) == 0 && ok;
}
bool isLink(const QByteArray& path)
{
    struct stat st {};
    // lstat, so a link whose target is gone still counts as a link.
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}
QByteArray linkText(const QByteArray& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    // readlink adds no terminating zero, so exactly n bytes are taken; an error, such as a path
    // that is no link, gives an empty array.
    return n < 0 ? QByteArray() : QByteArray(buffer, n);
}

// The home and data folders a deleted file's home trash is found by, for one scope.
class TrashHome {
public:
    // Points HOME at the given folder and XDG_DATA_HOME at its .local/share, so the home trash is
    // looked for at home/.local/share/Trash, the path deleteMovesToTheTrash reads back.
    explicit TrashHome(const QByteArray& home)
        : oldHome_(qgetenv("HOME")), oldData_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
    }
    ~TrashHome()
    {
        // Puts back the values read at construction, even when the scope is left by an exception.
        qputenv("HOME", oldHome_);
        qputenv("XDG_DATA_HOME", oldData_);
    }

private:
    QByteArray oldHome_, oldData_;
};

// Takes away what a test made at the top of a shared mount, and nothing that was there.
class MadeAtTop {
public:
    // Records for each path whether something already stood there, so the destructor removes only
    // what the test made.
    explicit MadeAtTop(const QStringList& paths) : paths_(paths)
    {
        for (const QString& p : paths_)
            existed_ << (QFileInfo::exists(p) || QFileInfo(p).isSymLink());
    }
    bool anyExisted() const { return existed_.contains(true); }
    // Paths that existed before are skipped; every other one is removed as a tree, whatever the
    // test left there.
    ~MadeAtTop()
    {
        for (qsizetype i = 0; i < paths_.size(); ++i) {
            if (existed_[i])
                continue;
            removeTree(QFile::encodeName(paths_[i]));
        }
    }

private:
    QStringList paths_;
    QList<bool> existed_;
};

// Two names side by side: one with a byte that is no UTF-8, one with U+FFFD written as UTF-8,
// the character a careless conversion turns that byte into.
const QByteArray kLoneByte = "bad\xff.txt";
// Both names start with the three bytes "bad", which namesThatAreNotUtf8ReachTheirOwnFile cuts
// with mid(3) to build the matching "out" names.
const QByteArray kReplacement = "bad\xef\xbf\xbd.txt";

}  // namespace

// Each test works in its own fresh NativeTemporaryDir, made the current folder, so relative names
// given to the file actions, ::link and ::symlink all resolve inside it.
class TestFileActions : public QObject {
    Q_OBJECT

    std::unique_ptr<NativeTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }

private slots:
    void init()
    {
        dir = std::make_unique<NativeTemporaryDir>();
        QVERIFY(dir->isValid());
        // Relative names such as "s.txt" in the tests depend on this.
        QDir::setCurrent(dir->path());
    }
    void cleanup()
    {
        // The current folder leaves the test folder before it is removed, so the process is not
        // left standing in a deleted folder.
        QDir::setCurrent(QDir::tempPath());
        dir.reset();
    }

    void sameFileUnderEveryName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("same name") << "a.txt" << "a.txt" << true;
        QTest::newRow("./ spelling") << "a.txt" << "./a.txt" << true;
        QTest::newRow("through ..") << "a.txt" << "sub/../a.txt" << true;
        // "@" is replaced by the test folder's absolute path in sameFileUnderEveryName, making
        // this an absolute name for a.txt.
        QTest::newRow("full path") << "a.txt" << "@/a.txt" << true;
        QTest::newRow("hard link") << "a.txt" << "hard.txt" << true;
        QTest::newRow("symbolic link") << "a.txt" << "soft.txt" << true;
        QTest::newRow("other file") << "a.txt" << "b.txt" << false;
        QTest::newRow("other case") << "a.txt" << "A.txt" << false;
        QTest::newRow("absent destination") << "a.txt" << "new.txt" << false;
        // Two spellings of one path count as the same file even when nothing exists under either.
        QTest::newRow("both absent, one name") << "x.txt" << "./x.txt" << true;
        QTest::newRow("empty") << "a.txt" << "" << false;
    }
    void sameFileUnderEveryName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        write(path("a.txt"), "a");
        write(path("b.txt"), "b");
        write(path("A.txt"), "A");
        QDir(dir->path()).mkdir(QStringLiteral("sub"));
        QVERIFY(::link("a.txt", "hard.txt") == 0);
        QVERIFY(::symlink("a.txt", "soft.txt") == 0);
        // Only b may hold "@"; a is always a plain relative name.
        b.replace(u'@', dir->path());
        // Hard and symbolic links name the same file; "A.txt" is a separate file because the names
        // differ in case.
        QCOMPARE(sameFile(a, b), same);
    }

    void copyMakesACompleteCopyWithTheSourcesModeAndTime()
    {
        // Over 700 KB with a distinct tail, so a copy cut short shows up as a difference.
        write(path("s.bin"), QByteArray(700 * 1024, 'x') + "end");
        // ReadOwner, WriteOwner and ReadGroup are mode 0640, the value checked on the copy.
        QFile::setPermissions(path("s.bin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // Access and modification times both set to 1000000000 seconds, which the copy's
        // modification time must keep.
        struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, "s.bin", old, 0);
        copyFile(path("s.bin"), path("d.bin"));
        QCOMPARE(contents(path("d.bin")), contents(path("s.bin")));
        QCOMPARE(statOf(path("d.bin")).st_mode & 0777, mode_t(0640));
        QCOMPARE(statOf(path("d.bin")).st_mtim.tv_sec, time_t(1000000000));
        // Only the source and the copy: no temporary file is left beside them.
        QCOMPARE(namesIn(dir->path()), (QStringList{"d.bin", "s.bin"}));
    }

    void copyReplacesByRenameAndWritesThroughALink()
    {
        write(path("s.txt"), "new");
        write(path("d.txt"), "old");
        // keeper.txt shares d.txt's inode, so overwriting in place would change it too; only
        // replacing d.txt by a rename leaves it "old".
        QVERIFY(::link("d.txt", "keeper.txt") == 0);
        copyFile(QStringLiteral("s.txt"), QStringLiteral("d.txt"));
        QCOMPARE(contents(path("d.txt")), QByteArray("new"));
        // The old file was replaced, not overwritten in place: its other name still holds it.
        QCOMPARE(contents(path("keeper.txt")), QByteArray("old"));

        QDir(dir->path()).mkdir(QStringLiteral("real"));
        write(path("real/target.txt"), "old");
        QVERIFY(::symlink("real/target.txt", "link.txt") == 0);
        // Copying onto a symbolic link writes the file it points to and keeps the link a link.
        copyFile(QStringLiteral("s.txt"), QStringLiteral("link.txt"));
        QVERIFY(S_ISLNK(statOf(path("link.txt")).st_mode));
        QCOMPARE(contents(path("real/target.txt")), QByteArray("new"));
        // Nothing but the target in its folder, so no temporary copy was left there.
        QCOMPARE(namesIn(path("real")), QStringList{"target.txt"});
    }

    void failedCopyKeepsTheOldDestinationAndLeavesNoPart_data()
    {
        QTest::addColumn<bool>("destinationExists");
        QTest::newRow("new destination") << false;
        QTest::newRow("existing destination") << true;
    }
    void failedCopyKeepsTheOldDestinationAndLeavesNoPart()
    {
        QFETCH(bool, destinationExists);
        write(path("s.bin"), QByteArray(64 * 1024, 's'));
        if (destinationExists)
            write(path("d.bin"), "old destination");
        int number = 0;
        {
            // The 64 KB source cannot fit under a 16 KB file size limit, so the copy fails
            // part-way; the block ends the limit before the checks read the files.
            FileSizeLimit limit(16 * 1024);  // the disk fills after 16 KB
            number = errorOf([&] { copyFile(path("s.bin"), path("d.bin")); });
        }
        QCOMPARE(number, err::DiskFull);
        QCOMPARE(contents(path("s.bin")), QByteArray(64 * 1024, 's'));
        // An existing destination keeps its old contents; a new one never appears.
        QCOMPARE(contents(path("d.bin")), destinationExists ? QByteArray("old destination") : QByteArray("<missing>"));
        // No partial or temporary file remains in either case.
        QCOMPARE(namesIn(dir->path()), destinationExists ? (QStringList{"d.bin", "s.bin"}) : (QStringList{"s.bin"}));
    }

    void copyThatCannotStartChangesNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("number");
        QTest::newRow("missing folder") << "s.txt" << "no/such/d.txt" << err::PathNotFound;
        // A folder as destination, or as source in the next row, gives PathFileAccess rather than
        // a missing-file error.
        QTest::newRow("onto a folder") << "s.txt" << "sub" << err::PathFileAccess;
        QTest::newRow("a folder as source") << "sub" << "d.txt" << err::PathFileAccess;
        QTest::newRow("missing source") << "gone.txt" << "d.txt" << err::FileNotFound;
    }
    void copyThatCannotStartChangesNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, number);
        write(path("s.txt"), "s");
        QDir(dir->path()).mkdir(QStringLiteral("sub"));
        QCOMPARE(errorOf([&] { copyFile(source, destination); }), number);
        // Whatever the failure, the folder holds exactly what the test made and sub stays empty.
        QCOMPARE(namesIn(dir->path()), (QStringList{"s.txt", "sub"}));
        QVERIFY(namesIn(path("sub")).isEmpty());
    }

    // Permissions bind only a user who is not root: the copy runs in a child that gave it up.
    void copyIntoAReadOnlyFolder()
    {
        write(path("s.txt"), "s");
        QDir(dir->path()).mkdir(QStringLiteral("ro"));
        write(path("ro/d.txt"), "old");
        // The test folder is handed to the unprivileged user before the child works in it.
        QVERIFY(handToUnprivileged(dir->path()));
        // ro keeps read and search for its owner but loses write, so no file can be created or
        // renamed inside it.
        QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::ExeOwner);
        const QString failure = runUnprivileged([&]() -> QString {
            const int number = errorOf([&] { copyFile(path("s.txt"), path("ro/d.txt")); });
            // The child reports back as text: empty when the copy failed with PermissionDenied,
            // otherwise the number it got.
            return number == err::PermissionDenied ? QString() : QStringLiteral("error %1").arg(number);
        });
        // Write permission is restored before any check, so cleanup can remove the folder even
        // when a check fails.
        QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(contents(path("ro/d.txt")), QByteArray("old"));
        QCOMPARE(namesIn(path("ro")), QStringList{"d.txt"});
    }

    // A file the user may not write is not replaced behind its back by a rename in its
    // writable folder: copy and move refuse it with the system's reason.
    void writeProtectedDestinationIsRefused_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("copy") << false << false;
        QTest::newRow("copy through a link") << false << true;
        QTest::newRow("move") << true << false;
        QTest::newRow("move through a link") << true << true;
    }
    void writeProtectedDestinationIsRefused()
    {
        QFETCH(bool, move);
        QFETCH(bool, throughLink);
        write(path("s.txt"), "new");
        write(path("d.txt"), "protected");
        QVERIFY(::symlink("d.txt", "link.txt") == 0);
        QVERIFY(handToUnprivileged(dir->path()));
        // d.txt is writable by no one while its folder stays writable, so a rename over it would
        // succeed; the actions are expected to refuse instead.
        QVERIFY(::chmod("d.txt", 0444) == 0);
        // The inode shows whether d.txt was replaced, which its contents alone could not.
        const ino_t before = statOf(path("d.txt")).st_ino;
        const QString destination = path(throughLink ? "link.txt" : "d.txt");
        const QString failure = runUnprivileged([&]() -> QString {
            const int number = errorOf([&] {
                if (move)
                    moveFile(path("s.txt"), destination, true);
                else
                    copyFile(path("s.txt"), destination);
            });
            return number == err::PermissionDenied ? QString() : QStringLiteral("error %1").arg(number);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(contents(path("d.txt")), QByteArray("protected"));
        // Same inode: d.txt was neither rewritten nor renamed over.
        QCOMPARE(statOf(path("d.txt")).st_ino, before);
        QVERIFY(isLink(QFile::encodeName(path("link.txt"))));
        QCOMPARE(contents(path("s.txt")), QByteArray("new"));
        // Even for a move the source stays, and no temporary file is left.
        QCOMPARE(namesIn(dir->path()), (QStringList{"d.txt", "link.txt", "s.txt"}));
    }

    // Copy and move onto a link write the file at the end of its chain, which need not exist
    // yet, and keep every link as it was; across file systems the same.
    void linksOnTheWayAreKept_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("copy onto a chain") << false << true << false;
        QTest::newRow("copy onto a chain to a new file") << false << false << false;
        QTest::newRow("move onto a chain") << true << true << false;
        QTest::newRow("move onto a chain to a new file") << true << false << false;
        QTest::newRow("copy onto a chain, other file system") << false << true << true;
        QTest::newRow("move onto a chain, other file system") << true << true << true;
        QTest::newRow("move onto a chain to a new file, other file system") << true << false << true;
    }
    void linksOnTheWayAreKept()
    {
        QFETCH(bool, move);
        QFETCH(bool, targetExists);
        QFETCH(bool, otherFileSystem);
        // Held here so the other file system's folder outlives the checks at the end.
        std::unique_ptr<NativeTemporaryDir> there;
        QString targetFolder = path("real");
        if (otherFileSystem) {
            const QString other = otherFileSystemFolder(dir->path());
            if (other.isEmpty())
                QSKIP("no second writable file system on this machine");
            there = std::make_unique<NativeTemporaryDir>(other + QStringLiteral("/fernscope-links-XXXXXX"));
            QVERIFY(there->isValid());
            targetFolder = there->path();
        } else {
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("real")));
        }
        const QString target = targetFolder + QStringLiteral("/target.txt");
        if (targetExists)
            write(target, "old");
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sub")));
        // first.txt -> sub/second.txt -> (relative to sub) the target
        const QByteArray second = otherFileSystem ? QFile::encodeName(target) : QByteArray("../real/target.txt");
        QVERIFY(::symlink(second.constData(), "sub/second.txt") == 0);
        QVERIFY(::symlink("sub/second.txt", "first.txt") == 0);
        write(path("s.txt"), "new");

        // replacedFile follows the whole chain to the target, even when the target does not exist
        // yet.
        QCOMPARE(QFileInfo(replacedFile(path("first.txt"))).absoluteFilePath(), QFileInfo(target).absoluteFilePath());
        // The replace flag is passed only when the target exists, as moveFile refuses an existing
        // destination without it.
        if (move)
            moveFile(path("s.txt"), path("first.txt"), targetExists);
        else
            copyFile(path("s.txt"), path("first.txt"));
        QCOMPARE(contents(target), QByteArray("new"));
        // Neither link's text changed: the write went through them, not over them.
        QCOMPARE(linkText("first.txt"), QByteArray("sub/second.txt"));
        QCOMPARE(linkText("sub/second.txt"), second);
        QCOMPARE(QFile::exists(path("s.txt")), !move);
        // Only the target in its folder, so no temporary file was left there, on either file
        // system.
        QCOMPARE(namesIn(targetFolder), QStringList{"target.txt"});
    }

    void moveIsOneRenameOnOneFileSystem()
    {
        write(path("s.txt"), "moving");
        // A read-only source still moves, since a rename needs write permission on the folders,
        // not the file.
        QFile::setPermissions(path("s.txt"), QFile::ReadOwner);
        struct timespec old[2] = {{1200000000, 0}, {1200000000, 0}};
        ::utimensat(AT_FDCWD, "s.txt", old, 0);
        const struct stat before = statOf(path("s.txt"));
        QDir(dir->path()).mkdir(QStringLiteral("sub"));
        moveFile(QStringLiteral("s.txt"), QStringLiteral("sub/d.txt"), false);
        const struct stat after = statOf(path("sub/d.txt"));
        // The same inode shows the file was renamed, not copied and deleted.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_mtim.tv_sec, time_t(1200000000));
        QVERIFY(!QFile::exists(path("s.txt")));
        QCOMPARE(contents(path("sub/d.txt")), QByteArray("moving"));
    }

    void moveReplacesOnlyWhenAsked()
    {
        write(path("s.txt"), "source");
        write(path("d.txt"), "destination");
        // Without the replace flag an existing destination is refused and both files stay as they
        // were.
        QCOMPARE(errorOf([&] { moveFile(QStringLiteral("s.txt"), QStringLiteral("d.txt"), false); }),
                 err::PathFileAccess);
        QCOMPARE(contents(path("s.txt")), QByteArray("source"));
        QCOMPARE(contents(path("d.txt")), QByteArray("destination"));
        moveFile(QStringLiteral("s.txt"), QStringLiteral("d.txt"), true);
        QCOMPARE(namesIn(dir->path()), QStringList{"d.txt"});
        QCOMPARE(contents(path("d.txt")), QByteArray("source"));
    }

    void moveAcrossFileSystemsCopiesThenDeletes()
    {
        const QString other = otherFileSystemFolder(dir->path());
        if (other.isEmpty())
            QSKIP("no second writable file system on this machine");
        NativeTemporaryDir there(other + QStringLiteral("/fernscope-move-XXXXXX"));
        QVERIFY(there.isValid());
        write(path("s.bin"), QByteArray(64 * 1024, 'm'));
        QFile::setPermissions(path("s.bin"), QFile::ReadOwner | QFile::WriteOwner);
        // A failure part-way keeps the source and leaves nothing at the destination.
        {
            // A 16 KB limit on a 64 KB file makes the copy half of the move fail.
            FileSizeLimit limit(16 * 1024);
            QCOMPARE(errorOf([&] { moveFile(path("s.bin"), there.filePath("d.bin"), false); }), err::DiskFull);
        }
        QCOMPARE(contents(path("s.bin")), QByteArray(64 * 1024, 'm'));
        // Not even a partial file is left on the other file system.
        QVERIFY(namesIn(there.path()).isEmpty());

        moveFile(path("s.bin"), there.filePath("d.bin"), false);
        QVERIFY(!QFile::exists(path("s.bin")));
        QCOMPARE(contents(there.filePath("d.bin")), QByteArray(64 * 1024, 'm'));
        // Mode 0600, as set on the source with ReadOwner and WriteOwner.
        QCOMPARE(statOf(there.filePath("d.bin")).st_mode & 0777, mode_t(0600));
    }

    void deleteMovesToTheTrash()
    {
        const QByteArray home = QFile::encodeName(dir->path());
        // The environment is saved and restored by hand here, around the two deletions only.
        const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        // A folder name with a space, which the note must write as %20.
        QDir(dir->path()).mkdir(QStringLiteral("a b"));
        write(path("a b/gone.txt"), "keep me somewhere");
        write(path("gone.txt"), "and me");
        const Deletion first = deleteFile(path("a b/gone.txt"));
        const Deletion second = deleteFile(path("gone.txt"));
        qputenv("HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldData);
        QCOMPARE(first, Deletion::Trashed);
        QCOMPARE(second, Deletion::Trashed);
        QVERIFY(!QFile::exists(path("a b/gone.txt")) && !QFile::exists(path("gone.txt")));
        // The second file of the same name takes the next free name; each note says where
        // its file came from, so that the desktop can put it back.
        QCOMPARE(contents(path(".local/share/Trash/files/gone.txt")), QByteArray("keep me somewhere"));
        // The second "gone.txt" found the first one's name taken and got ".2" added.
        QCOMPARE(contents(path(".local/share/Trash/files/gone.txt.2")), QByteArray("and me"));
        const QList<QByteArray> note = contents(path(".local/share/Trash/info/gone.txt.trashinfo")).split('\n');
        QCOMPARE(note.value(0), QByteArray("[Trash Info]"));
        QCOMPARE(note.value(1), "Path=" + QFile::encodeName(dir->path()) + "/a%20b/gone.txt");
        // Only the start of the year is checked, since the rest of the time varies.
        QVERIFY(note.value(2).startsWith("DeletionDate=20"));
        QVERIFY(contents(path(".local/share/Trash/info/gone.txt.2.trashinfo")).contains("/gone.txt\n"));
    }

    // A home whose trash cannot be made (a plain file stands where the folders would go):
    // the file is deleted only when the question is answered yes.
    void deleteWithoutATrashAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteWithoutATrashAsksFirst()
    {
        QFETCH(bool, yes);
        // A plain file named "home" means no folders can be made under HOME, so there is no home
        // trash.
        write(path("home"), "not a folder");
        write(path("gone.txt"), "bye");
        int asked = 0;
        Deletion done = Deletion::Trashed;
        int missing = 0;
        {
            TrashHome home(QFile::encodeName(path("home")));
            done = deleteFile(path("gone.txt"), [&] {
                ++asked;
                return yes;
            });
            // A file that does not exist throws FileNotFound; its question returns yes but is not
            // counted in asked.
            missing = errorOf([&] { deleteFile(path("never.txt"), [] { return true; }); });
        }
        QCOMPARE(asked, 1);
        QCOMPARE(done, yes ? Deletion::Deleted : Deletion::Kept);
        QCOMPARE(QFile::exists(path("gone.txt")), !yes);
        QCOMPARE(missing, err::FileNotFound);
        // On yes only the blocking "home" file remains; on no the file stays beside it.
        QCOMPARE(namesIn(dir->path()), yes ? QStringList{"home"} : (QStringList{"gone.txt", "home"}));
    }

    // A note that cannot be written (the disk is full) leaves the file where it was: a file
    // in the trash without its note could never be put back, and none is deleted for good.
    void trashNoteThatCannotBeWrittenDeletesNothing()
    {
        write(path("keep.txt"), "still here");
        int asked = 0;
        int number = 0;
        {
            TrashHome home(QFile::encodeName(dir->path()));
            // The trash folders exist beforehand, so the failure comes from writing the note, not
            // from making folders.
            QDir().mkpath(path(".local/share/Trash/files"));
            QDir().mkpath(path(".local/share/Trash/info"));
            // An 8-byte limit is shorter than the note's 12-byte first line "[Trash Info]", so
            // writing the note fails.
            FileSizeLimit limit(8);
            number = errorOf([&] {
                deleteFile(path("keep.txt"), [&] {
                    ++asked;
                    return true;
                });
            });
        }
        QCOMPARE(number, err::DiskFull);
        // A full disk is an error, not a reason to offer deleting the file for good.
        QCOMPARE(asked, 0);
        QCOMPARE(contents(path("keep.txt")), QByteArray("still here"));
        QVERIFY(namesIn(path(".local/share/Trash/files")).isEmpty());
        QVERIFY(namesIn(path(".local/share/Trash/info")).isEmpty());
    }

    // A file on another file system than the home trash goes to the trash at the top of its
    // own mount: a shared sticky ".Trash" holds a folder per user; a ".Trash" that is a link
    // or not sticky is passed over for ".Trash-UID".
    void deleteOnAnotherMountUsesThatMountsTrash_data()
    {
        QTest::addColumn<QString>("shared");  // what ".Trash" is: "", "sticky", "plain", "link"
        QTest::addColumn<bool>("inShared");
        QTest::newRow("no .Trash") << "" << false;
        QTest::newRow("sticky .Trash") << "sticky" << true;
        QTest::newRow(".Trash not sticky") << "plain" << false;
        QTest::newRow(".Trash a link to a sticky folder") << "link" << false;
    }
    void deleteOnAnotherMountUsesThatMountsTrash()
    {
        QFETCH(QString, shared);
        QFETCH(bool, inShared);
        const QString top = otherFileSystemFolder(dir->path());
        if (top.isEmpty())
            QSKIP("no second writable file system on this machine");
        // The user's id names the per-user trash folders at the top of the mount.
        const QString uid = QString::number(::geteuid());
        const QString sharedTrash = top + QStringLiteral("/.Trash");
        const QString ownTrash = top + QStringLiteral("/.Trash-") + uid;
        MadeAtTop made({sharedTrash, ownTrash, top + QStringLiteral("/fernscope-sticky")});
        // A trash that was already there is never touched: the test is skipped instead.
        if (made.anyExisted())
            QSKIP("a trash already stands at the top of the second file system");
        NativeTemporaryDir there(top + QStringLiteral("/fernscope-trash-XXXXXX"));
        QVERIFY(there.isValid());
        if (shared == u"sticky" || shared == u"plain") {
            QVERIFY(QDir().mkdir(sharedTrash));
            // 01777 is world-writable with the sticky bit; 0777 the same without it.
            QVERIFY(::chmod(QFile::encodeName(sharedTrash).constData(), shared == u"sticky" ? 01777 : 0777) == 0);
        } else if (shared == u"link") {
            QVERIFY(QDir().mkdir(top + QStringLiteral("/fernscope-sticky")));
            QVERIFY(::chmod(QFile::encodeName(top + QStringLiteral("/fernscope-sticky")).constData(), 01777) == 0);
            // The link's text is relative, so it resolves to the fernscope-sticky folder beside it
            // at the top of the mount.
            QVERIFY(::symlink("fernscope-sticky", QFile::encodeName(sharedTrash).constData()) == 0);
        }
        QVERIFY(QDir(there.path()).mkdir(QStringLiteral("a b")));
        // A name with a byte that is no UTF-8, inside a folder whose name holds a space.
        const QByteArray file = QFile::encodeName(there.path()) + "/a b/" + kLoneByte;
        QVERIFY(rawWrite(file, "on another mount"));
        Deletion done = Deletion::Kept;
        {
            TrashHome home(QFile::encodeName(dir->path()));
            done = deleteFile(fromNativeName(file), [] { return true; });
        }
        QCOMPARE(done, Deletion::Trashed);
        QVERIFY(!isLink(file) && rawContents(file) == "<missing>");
        // A sticky shared trash gets a folder named by the user id; otherwise the trash is
        // ".Trash-UID" itself.
        const QByteArray trash = QFile::encodeName(inShared ? sharedTrash + u'/' + uid : ownTrash);
        QCOMPARE(rawContents(trash + "/files/" + kLoneByte), QByteArray("on another mount"));
        // The note gives the path from the top of the mount, each byte outside the plain set
        // written as %XX: the byte itself, not the UTF-8 of U+FFFD.
        const QList<QByteArray> note = rawContents(trash + "/info/" + kLoneByte + ".trashinfo").split('\n');
        QCOMPARE(note.value(0), QByteArray("[Trash Info]"));
        // The path starts at the top of the mount with the temporary folder's name, the space
        // written as %20.
        QCOMPARE(note.value(1), "Path=" + QFile::encodeName(QFileInfo(there.path()).fileName()) + "/a%20b/bad%FF.txt");
        struct stat st {};
        QVERIFY(::lstat(trash.constData(), &st) == 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // The trash folder is made private to the user: mode 0700, owned by the effective user.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QCOMPARE(st.st_uid, ::geteuid());
        // Nothing was made through the link, so its target stays empty.
        if (shared == u"link")
            QVERIFY(namesIn(top + QStringLiteral("/fernscope-sticky")).isEmpty());
    }

    // Where no trash can be made on the file's mount (its ".Trash-UID" is taken by a file
    // that is not the user's folder) and the home trash is on another file system, the file
    // is deleted only at the user's word. Run as a user who is not root, whom the mount's
    // top folder binds.
    void deleteWhereNoTrashCanBeMadeAsks()
    {
        const QString top = otherFileSystemFolder(dir->path());
        if (top.isEmpty())
            QSKIP("no second writable file system on this machine");
        // As root the child runs as kUnprivilegedUid, so the blocker is named for the id the child
        // will have.
        const uid_t childUid = ::geteuid() == 0 ? fern::test::kUnprivilegedUid : ::geteuid();
        const QString blocker = top + QStringLiteral("/.Trash-") + QString::number(childUid);
        MadeAtTop made({blocker, top + QStringLiteral("/.Trash")});
        if (made.anyExisted())
            QSKIP("a trash already stands at the top of the second file system");
        // A plain file where the per-user trash would go, so no trash can be made on this mount.
        QVERIFY(rawWrite(QFile::encodeName(blocker), "not a trash"));
        NativeTemporaryDir there(top + QStringLiteral("/fernscope-notrash-XXXXXX"));
        QVERIFY(there.isValid());
        write(there.filePath("gone.txt"), "asked first");
        QVERIFY(handToUnprivileged(there.path()));
        QVERIFY(handToUnprivileged(dir->path()));
        const QString failure = runUnprivileged([&]() -> QString {
            TrashHome home(QFile::encodeName(dir->path()));
            int asked = 0;
            bool answer = false;
            auto question = [&] {
                ++asked;
                return answer;
            };
            // Answering no must keep the file after exactly one question.
            if (deleteFile(there.filePath("gone.txt"), question) != Deletion::Kept || asked != 1)
                return QStringLiteral("No did not keep the file after one question");
            if (contents(there.filePath("gone.txt")) != "asked first")
                return QStringLiteral("No lost the file");
            answer = true;
            // Answering yes deletes it outright, after the second question in all.
            if (deleteFile(there.filePath("gone.txt"), question) != Deletion::Deleted || asked != 2)
                return QStringLiteral("Yes did not delete the file");
            return QString();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!QFile::exists(there.filePath("gone.txt")));
        // The blocking file is left as it was.
        QCOMPARE(rawContents(QFile::encodeName(blocker)), QByteArray("not a trash"));
    }

    // With a file whose name holds a byte that is no UTF-8 beside one whose name holds U+FFFD,
    // each action reaches the file it was given and leaves the other alone.
    void namesThatAreNotUtf8ReachTheirOwnFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("chosen");
        // Five actions, each given the lone-byte name and the U+FFFD name, make ten rows.
        for (const char* action : {"copy", "copy over", "move", "move over", "delete"}) {
            QTest::addRow("%s, lone byte", action) << QString::fromLatin1(action) << kLoneByte;
            QTest::addRow("%s, U+FFFD", action) << QString::fromLatin1(action) << kReplacement;
        }
    }
    void namesThatAreNotUtf8ReachTheirOwnFile()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, chosen);
        const QByteArray folder = QFile::encodeName(dir->path()) + '/';
        const QByteArray other = chosen == kLoneByte ? kReplacement : kLoneByte;
        QVERIFY(rawWrite(folder + kLoneByte, "lone byte"));
        QVERIFY(rawWrite(folder + kReplacement, "replacement character"));
        const QByteArray before = rawContents(folder + chosen);
        const QString source = fromNativeName(folder + chosen);
        // The destination's names are alike too: "out" plus the same odd character.
        const QByteArray outChosen = "out" + chosen.mid(3), outOther = "out" + other.mid(3);
        // For "copy over" and "move over" both possible destinations exist first, so overwriting
        // the wrong one would show.
        const bool over = action.endsWith(u"over");
        if (over) {
            QVERIFY(rawWrite(folder + outChosen, "old"));
            QVERIFY(rawWrite(folder + outOther, "other old"));
        }
        const QString destination = fromNativeName(folder + outChosen);
        // The name turned into a QString still reaches the file on disk.
        QVERIFY(isExistingFile(source));
        Deletion done = Deletion::Kept;
        {
            // chopped(1) drops the trailing '/', so the home trash is made inside the test folder.
            TrashHome home(folder.chopped(1));
            if (action.startsWith(u"copy"))
                copyFile(source, destination);
            else if (action.startsWith(u"move"))
                moveFile(source, destination, over);
            else
                done = deleteFile(source);
        }
        // The file the action was not given keeps its contents, whichever name was chosen.
        QCOMPARE(rawContents(folder + other),
                 chosen == kLoneByte ? QByteArray("replacement character") : QByteArray("lone byte"));
        if (over)
            QCOMPARE(rawContents(folder + outOther), QByteArray("other old"));
        else
            QCOMPARE(rawContents(folder + outOther), QByteArray("<missing>"));
        if (action == u"delete") {
            QCOMPARE(done, Deletion::Trashed);
            QCOMPARE(rawContents(folder + chosen), QByteArray("<missing>"));
            QCOMPARE(rawContents(folder + ".local/share/Trash/files/" + chosen), before);
            const QByteArray note = rawContents(folder + ".local/share/Trash/info/" + chosen + ".trashinfo");
            // Each byte outside the plain set becomes %XX: the lone byte one escape, U+FFFD's
            // three UTF-8 bytes three.
            const QByteArray encoded = chosen == kLoneByte ? "/bad%FF.txt\n" : "/bad%EF%BF%BD.txt\n";
            // The home trash note holds the absolute path, starting with "/".
            QVERIFY2(note.contains("\nPath=/") && note.contains(encoded), note.constData());
            return;
        }
        QCOMPARE(rawContents(folder + outChosen), before);
        // Copy leaves the source in place; move takes it away.
        QCOMPARE(rawContents(folder + chosen), action.startsWith(u"move") ? QByteArray("<missing>") : before);
    }
};

// Creates the application and runs each private slot, each test in its own temporary folder
// through init and cleanup.
QTEST_MAIN(TestFileActions)
#include "tst_fileactions.moc"
