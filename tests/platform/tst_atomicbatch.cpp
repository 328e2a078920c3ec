// SPDX-License-Identifier: GPL-3.0-or-later
// Batches of atomic writes: every file complete or as it was, no temporary file left, and
// the flushes to disk paid once for the batch while a single save still flushes its own.

#include "apperror.h"
#include "atomicfile.h"
#include "faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The flushes this program asks of the kernel, counted on their way to the C library: the
// libraries are linked in statically, so its calls resolve to these first. Each can
// also be made to fail as a failing disk makes it fail, with EIO.
namespace {
int fsyncCalls = 0;
int syncfsCalls = 0;

enum class Fault { None, FileSystemSync, FolderFlush, FileFlush, Close };
Fault fault = Fault::None;
int faultsMade = 0;

bool isKind(int fd, mode_t kind)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

int failed()
{
    ++faultsMade;
    errno = EIO;
    return -1;
}
}  // namespace

extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    ++fsyncCalls;
    if ((fault == Fault::FolderFlush && isKind(fd, S_IFDIR)) || (fault == Fault::FileFlush && isKind(fd, S_IFREG)))
        return failed();
    return real(fd);
}

extern "C" int syncfs(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "syncfs"));
    ++syncfsCalls;
    if (fault == Fault::FileSystemSync)
        return failed();
    return real(fd);
}

// A close that reports a lost write (as NFS and full disks do): the descriptor is gone all
// the same. Only files open for writing fail, so the test's own reads go on.
extern "C" int close(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "close"));
    const int flags = fault == Fault::Close ? ::fcntl(fd, F_GETFL) : -1;
    const bool writing = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && isKind(fd, S_IFREG);
    const int result = real(fd);
    return writing ? failed() : result;
}

using namespace fern;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList({".*"}, QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot);
}

QByteArray bytesFor(int i) { return QByteArray("file ") + QByteArray::number(i) + QByteArray(1000 + i, char('a' + i % 26)); }

}  // namespace

class TestAtomicBatch : public QObject {
    Q_OBJECT

private slots:
    void everyFileIsPutInPlaceWhole()
    {
        QTemporaryDir where;
        const QString kept = where.filePath("kept.bin");
        writeFileAtomically(kept, "old");
        QCOMPARE(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
        {
            AtomicFileBatch batch;
            for (int i = 0; i < 40; ++i)
                batch.add(where.filePath(QStringLiteral("out-%1.bin").arg(i)), bytesFor(i));
            batch.add(kept, "new");
            // Nothing is in place before the commit: only temporary files exist.
            QVERIFY(!QFile::exists(where.filePath("out-0.bin")));
            QCOMPARE(contents(kept), QByteArray("old"));
            QCOMPARE(hiddenFiles(where.path()).size(), 41);
            QCOMPARE(batch.commit().size(), size_t(0));
        }
        for (int i = 0; i < 40; ++i)
            QCOMPARE(contents(where.filePath(QStringLiteral("out-%1.bin").arg(i))), bytesFor(i));
        QCOMPARE(contents(kept), QByteArray("new"));
        QCOMPARE(QFileInfo(kept).permissions() & QFile::ReadGroup, QFile::ReadGroup);
        QVERIFY(!(QFileInfo(kept).permissions() & QFile::ReadOther));
        QCOMPARE(hiddenFiles(where.path()), QStringList());
    }

    // Where the batch fails: the files it could write are whole, the one it could not is
    // named with the reason, and no temporary file is left behind.
    void aFailurePartWayLeavesTheOthersWholeAndNoTemporary_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("failing");  // which of the six files
        QTest::addColumn<int>("number");
        QTest::newRow("a folder by the first name, found when added") << "folder before" << 0 << int(err::PathFileAccess);
        QTest::newRow("a folder by a middle name, found when added") << "folder before" << 3 << int(err::PathFileAccess);
        QTest::newRow("a folder made by the last name before the commit") << "folder after" << 5 << int(err::PathFileAccess);
        QTest::newRow("a folder made by a middle name before the commit") << "folder after" << 2 << int(err::PathFileAccess);
        QTest::newRow("the target's folder gone before the commit") << "gone after" << 4 << int(err::FileNotFound);
    }
    void aFailurePartWayLeavesTheOthersWholeAndNoTemporary()
    {
        QFETCH(QString, how);
        QFETCH(int, failing);
        QFETCH(int, number);
        QTemporaryDir where;
        QDir(where.path()).mkdir("sub");
        auto target = [&](int i) {
            return where.filePath(i == failing && how == "gone after" ? QStringLiteral("sub/f%1").arg(i)
                                                                      : QStringLiteral("f%1").arg(i));
        };
        if (how == "folder before")
            QVERIFY(QDir(where.path()).mkdir(QStringLiteral("f%1").arg(failing)));
        std::vector<AtomicFileBatch::Failure> failures;
        {
            AtomicFileBatch batch;
            for (int i = 0; i < 6; ++i) {
                try {
                    batch.add(target(i), bytesFor(i));
                } catch (const AppError& e) {
                    failures.push_back({target(i), e});
                }
            }
            if (how == "folder after")
                QVERIFY(QDir(where.path()).mkpath(QStringLiteral("f%1/inside").arg(failing)));
            if (how == "gone after")
                QVERIFY(QDir(where.filePath("sub")).removeRecursively());
            for (const AtomicFileBatch::Failure& f : batch.commit())
                failures.push_back(f);
        }
        QCOMPARE(failures.size(), size_t(1));
        QCOMPARE(failures[0].path, target(failing));
        QCOMPARE(failures[0].error.number(), number);
        for (int i = 0; i < 6; ++i) {
            if (i != failing)
                QCOMPARE(contents(target(i)), bytesFor(i));
        }
        QVERIFY(!QFileInfo(target(failing)).isFile());
        QCOMPARE(hiddenFiles(where.path()), QStringList());
    }

    void aBatchNeverCommittedLeavesNothing()
    {
        QTemporaryDir where;
        writeFileAtomically(where.filePath("a.bin"), "old");
        {
            AtomicFileBatch batch;
            batch.add(where.filePath("a.bin"), "new");
            batch.add(where.filePath("b.bin"), "new");
        }
        QCOMPARE(contents(where.filePath("a.bin")), QByteArray("old"));
        QVERIFY(!QFile::exists(where.filePath("b.bin")));
        QCOMPARE(hiddenFiles(where.path()), QStringList());
    }

    void aSingleSaveFlushesItsFileAndFolder()
    {
        QTemporaryDir where;
        fsyncCalls = syncfsCalls = 0;
        writeFileAtomically(where.filePath("one.bin"), "bytes");
        QCOMPARE(fsyncCalls, 2);  // the file's contents, then the folder's new entry
        QCOMPARE(syncfsCalls, 0);
    }

    // The cost that made extraction slow: one flush per file. A batch flushes its file
    // system once for the contents and each folder once for the names, however many files.
    void aBatchFlushesOnceWhateverItsSize_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("one file") << 1;
        QTest::newRow("184 files") << 184;
    }
    void aBatchFlushesOnceWhateverItsSize()
    {
        QFETCH(int, files);
        QTemporaryDir where;
        AtomicFileBatch batch;
        fsyncCalls = syncfsCalls = 0;
        for (int i = 0; i < files; ++i)
            batch.add(where.filePath(QStringLiteral("f%1").arg(i)), bytesFor(i));
        QCOMPARE(fsyncCalls + syncfsCalls, 0);
        QCOMPARE(batch.commit().size(), size_t(0));
        QCOMPARE(syncfsCalls, 1);
        QCOMPARE(fsyncCalls, 1);
        QCOMPARE(QDir(where.path()).entryList(QDir::Files).size(), files);
    }
    // Whatever step of the way to the disk fails, every target is as it was (an old file
    // with its old bytes, a new one absent), the failure is reported for each file, and no
    // temporary or kept file is left behind.
    void aFailedFlushOrCloseLeavesEveryTargetAsItWas_data()
    {
        QTest::addColumn<bool>("batched");
        QTest::addColumn<int>("failing");
        QTest::newRow("single save, the file's flush") << false << int(Fault::FileFlush);
        QTest::newRow("single save, the folder's flush") << false << int(Fault::FolderFlush);
        QTest::newRow("single save, the close") << false << int(Fault::Close);
        QTest::newRow("batch, the file system's sync") << true << int(Fault::FileSystemSync);
        QTest::newRow("batch, the folder's flush") << true << int(Fault::FolderFlush);
        QTest::newRow("batch, the close") << true << int(Fault::Close);
    }
    void aFailedFlushOrCloseLeavesEveryTargetAsItWas()
    {
        QFETCH(bool, batched);
        QFETCH(int, failing);
        QTemporaryDir where;
        QStringList targets;
        for (int i = 0; i < 5; ++i)
            targets << where.filePath(QStringLiteral("t%1.bin").arg(i));
        for (int i = 0; i < 3; ++i)  // t3 and t4 do not exist yet
            writeFileAtomically(targets[i], "old " + QByteArray::number(i));
        QStringList reported;
        QList<int> numbers;
        faultsMade = 0;
        fault = Fault(failing);
        if (batched) {
            AtomicFileBatch batch;
            for (const QString& t : targets) {
                try {
                    batch.add(t, bytesFor(int(targets.indexOf(t))));
                } catch (const AppError& e) {
                    reported << t;
                    numbers << e.number();
                }
            }
            for (const AtomicFileBatch::Failure& f : batch.commit()) {
                reported << f.path;
                numbers << f.error.number();
            }
        } else {
            for (const QString& t : targets) {
                try {
                    writeFileAtomically(t, bytesFor(int(targets.indexOf(t))));
                } catch (const AppError& e) {
                    reported << t;
                    numbers << e.number();
                }
            }
        }
        fault = Fault::None;
        QVERIFY(faultsMade > 0);
        reported.sort();
        QCOMPARE(reported, targets);
        for (int n : numbers)
            QCOMPARE(n, errorFromErrno(EIO).number());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(contents(targets[i]), "old " + QByteArray::number(i));
        QVERIFY(!QFile::exists(targets[3]) && !QFile::exists(targets[4]));
        QCOMPARE(hiddenFiles(where.path()), QStringList());
    }

    // A folder the user may not write: nothing in it changes and every file is reported. Run
    // by a user whom the folder's mode binds (root writes anywhere).
    void aReadOnlyFolderChangesNothing()
    {
        QTemporaryDir where;
        const QString folder = where.filePath("shut");
        QVERIFY(QDir().mkpath(folder));
        writeFileAtomically(folder + "/kept.bin", "old");
        QVERIFY(test::handToUnprivileged(where.path()));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const QString outcome = test::runUnprivileged([&]() -> QString {
            QStringList failed;
            try {
                writeFileAtomically(folder + "/kept.bin", "new");
            } catch (const AppError& e) {
                failed << QStringLiteral("single:") + QString::number(e.number());
            }
            AtomicFileBatch batch;
            for (const char* name : {"/kept.bin", "/new.bin"}) {
                try {
                    batch.add(folder + QLatin1String(name), "new");
                } catch (const AppError& e) {
                    failed << QStringLiteral("batch:") + QString::number(e.number());
                }
            }
            if (!batch.commit().empty())
                return QStringLiteral("the commit had files to put in place");
            const QString denied = QString::number(errorFromErrno(EACCES).number());
            if (failed != QStringList{"single:" + denied, "batch:" + denied, "batch:" + denied})
                return QStringLiteral("reported: ") + failed.join(u' ');
            return QString();
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QCOMPARE(outcome, QString());
        QCOMPARE(contents(folder + "/kept.bin"), QByteArray("old"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bin"});
    }
};

QTEST_MAIN(TestAtomicBatch)
#include "tst_atomicbatch.moc"
