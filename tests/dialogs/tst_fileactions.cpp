// The file operations of the file maintenance dialog, on real files: none may lose one.

#include "apperror.h"
#include "fileactions.h"
#include "faults.h"

#include <QDir>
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
using fern::test::otherFileSystemFolder;

namespace {
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}
struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}
// Names in a folder, hidden ones (a temporary copy) included.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

class TestFileActions : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QDir::setCurrent(dir->path());
    }
    void cleanup()
    {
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
        QTest::newRow("full path") << "a.txt" << "@/a.txt" << true;
        QTest::newRow("hard link") << "a.txt" << "hard.txt" << true;
        QTest::newRow("symbolic link") << "a.txt" << "soft.txt" << true;
        QTest::newRow("other file") << "a.txt" << "b.txt" << false;
        QTest::newRow("other case") << "a.txt" << "A.txt" << false;
        QTest::newRow("absent destination") << "a.txt" << "new.txt" << false;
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
        b.replace(u'@', dir->path());
        QCOMPARE(sameFile(a, b), same);
    }

    void copyMakesACompleteCopyWithTheSourcesModeAndTime()
    {
        write(path("s.bin"), QByteArray(700 * 1024, 'x') + "end");
        QFile::setPermissions(path("s.bin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, "s.bin", old, 0);
        copyFile(path("s.bin"), path("d.bin"));
        QCOMPARE(contents(path("d.bin")), contents(path("s.bin")));
        QCOMPARE(statOf(path("d.bin")).st_mode & 0777, mode_t(0640));
        QCOMPARE(statOf(path("d.bin")).st_mtim.tv_sec, time_t(1000000000));
        QCOMPARE(namesIn(dir->path()), (QStringList{"d.bin", "s.bin"}));
    }

    void copyReplacesByRenameAndWritesThroughALink()
    {
        write(path("s.txt"), "new");
        write(path("d.txt"), "old");
        QVERIFY(::link("d.txt", "keeper.txt") == 0);
        copyFile(QStringLiteral("s.txt"), QStringLiteral("d.txt"));
        QCOMPARE(contents(path("d.txt")), QByteArray("new"));
        // The old file was replaced, not overwritten in place: its other name still holds it.
        QCOMPARE(contents(path("keeper.txt")), QByteArray("old"));

        QDir(dir->path()).mkdir(QStringLiteral("real"));
        write(path("real/target.txt"), "old");
        QVERIFY(::symlink("real/target.txt", "link.txt") == 0);
        copyFile(QStringLiteral("s.txt"), QStringLiteral("link.txt"));
        QVERIFY(S_ISLNK(statOf(path("link.txt")).st_mode));
        QCOMPARE(contents(path("real/target.txt")), QByteArray("new"));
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
            FileSizeLimit limit(16 * 1024);  // the disk fills after 16 KB
            number = errorOf([&] { copyFile(path("s.bin"), path("d.bin")); });
        }
        QCOMPARE(number, err::DiskFull);
        QCOMPARE(contents(path("s.bin")), QByteArray(64 * 1024, 's'));
        QCOMPARE(contents(path("d.bin")), destinationExists ? QByteArray("old destination") : QByteArray("<missing>"));
        QCOMPARE(namesIn(dir->path()), destinationExists ? (QStringList{"d.bin", "s.bin"}) : (QStringList{"s.bin"}));
    }

    void copyThatCannotStartChangesNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("number");
        QTest::newRow("missing folder") << "s.txt" << "no/such/d.txt" << err::PathNotFound;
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
        QCOMPARE(namesIn(dir->path()), (QStringList{"s.txt", "sub"}));
        QVERIFY(namesIn(path("sub")).isEmpty());
    }

    void copyIntoAReadOnlyFolder()
    {
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        write(path("s.txt"), "s");
        QDir(dir->path()).mkdir(QStringLiteral("ro"));
        write(path("ro/d.txt"), "old");
        QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::ExeOwner);
        QCOMPARE(errorOf([&] { copyFile(path("s.txt"), path("ro/d.txt")); }), err::PermissionDenied);
        QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(contents(path("ro/d.txt")), QByteArray("old"));
        QCOMPARE(namesIn(path("ro")), QStringList{"d.txt"});
    }

    void moveIsOneRenameOnOneFileSystem()
    {
        write(path("s.txt"), "moving");
        QFile::setPermissions(path("s.txt"), QFile::ReadOwner);
        struct timespec old[2] = {{1200000000, 0}, {1200000000, 0}};
        ::utimensat(AT_FDCWD, "s.txt", old, 0);
        const struct stat before = statOf(path("s.txt"));
        QDir(dir->path()).mkdir(QStringLiteral("sub"));
        moveFile(QStringLiteral("s.txt"), QStringLiteral("sub/d.txt"), false);
        const struct stat after = statOf(path("sub/d.txt"));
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
        QTemporaryDir there(other + QStringLiteral("/fernscope-move-XXXXXX"));
        QVERIFY(there.isValid());
        write(path("s.bin"), QByteArray(64 * 1024, 'm'));
        QFile::setPermissions(path("s.bin"), QFile::ReadOwner | QFile::WriteOwner);
        // A failure part-way keeps the source and leaves nothing at the destination.
        {
            FileSizeLimit limit(16 * 1024);
            QCOMPARE(errorOf([&] { moveFile(path("s.bin"), there.filePath("d.bin"), false); }), err::DiskFull);
        }
        QCOMPARE(contents(path("s.bin")), QByteArray(64 * 1024, 'm'));
        QVERIFY(namesIn(there.path()).isEmpty());

        moveFile(path("s.bin"), there.filePath("d.bin"), false);
        QVERIFY(!QFile::exists(path("s.bin")));
        QCOMPARE(contents(there.filePath("d.bin")), QByteArray(64 * 1024, 'm'));
        QCOMPARE(statOf(there.filePath("d.bin")).st_mode & 0777, mode_t(0600));
    }

    void deleteMovesToTheTrash()
    {
        const QByteArray home = QFile::encodeName(dir->path());
        const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        QDir(dir->path()).mkdir(QStringLiteral("a b"));
        write(path("a b/gone.txt"), "keep me somewhere");
        write(path("gone.txt"), "and me");
        const bool first = deleteFile(path("a b/gone.txt"));
        const bool second = deleteFile(path("gone.txt"));
        qputenv("HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldData);
        QVERIFY(first && second);
        QVERIFY(!QFile::exists(path("a b/gone.txt")) && !QFile::exists(path("gone.txt")));
        // The second file of the same name takes the next free name; each note says where
        // its file came from, so that the desktop can put it back.
        QCOMPARE(contents(path(".local/share/Trash/files/gone.txt")), QByteArray("keep me somewhere"));
        QCOMPARE(contents(path(".local/share/Trash/files/gone.txt.2")), QByteArray("and me"));
        const QList<QByteArray> note = contents(path(".local/share/Trash/info/gone.txt.trashinfo")).split('\n');
        QCOMPARE(note.value(0), QByteArray("[Trash Info]"));
        QCOMPARE(note.value(1), "Path=" + QFile::encodeName(dir->path()) + "/a%20b/gone.txt");
        QVERIFY(note.value(2).startsWith("DeletionDate=20"));
        QVERIFY(contents(path(".local/share/Trash/info/gone.txt.2.trashinfo")).contains("/gone.txt\n"));
    }

    void deleteWithoutATrashDeletes()
    {
        // A home whose trash cannot be made: a plain file stands where the folders would go.
        write(path("home"), "not a folder");
        const QByteArray home = QFile::encodeName(path("home"));
        const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        write(path("gone.txt"), "bye");
        const bool trashed = deleteFile(path("gone.txt"));
        const int missing = errorOf([&] { deleteFile(path("never.txt")); });
        qputenv("HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldData);
        QVERIFY(!trashed);
        QVERIFY(!QFile::exists(path("gone.txt")));
        QCOMPARE(missing, err::FileNotFound);
        QCOMPARE(namesIn(dir->path()), QStringList{"home"});
    }
};

QTEST_MAIN(TestFileActions)
#include "tst_fileactions.moc"
