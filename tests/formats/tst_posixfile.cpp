// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer under the readers and writers: every byte written and read although calls
// are interrupted or come back short, reads bounded by a limit and by the file's end, files
// that would block refused at once, and names that are not UTF-8 opened as they are.

#include "errornumbers.h"
#include "faults.h"
#include "nativenames.h"
#include "pagedfile.h"
#include "posixfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What the next calls on one descriptor do instead of the real one, step by step: a negative
// step fails with that errno, 0 returns 0, a positive one lets through at most that many bytes.
// Once the steps are used up, the calls go through. The libraries are linked in statically,
// so their calls resolve here first.
namespace {
// One Script per kind of call; only calls on its fd are scripted.
struct Script {
    // No open descriptor is -1, so every call passes straight through until a test sets it.
    int fd = -1;
    // Consumed from the front, one step per call on fd.
    std::vector<long> steps;
    size_t calls = 0;  // calls on fd, scripted or not

    // The byte count the real call may move, or -1 when the step answers the call itself.
    long next(size_t wanted, ssize_t* answer)
    {
        // Counted before the check, so calls beyond the script are counted as well.
        ++calls;
        // Once the script is empty, the real call is allowed the whole size asked for.
        if (steps.empty())
            return long(wanted);
        const long step = steps.front();
        steps.erase(steps.begin());
        // A failure step sets errno and returns -1 itself; the real call never runs.
        if (step < 0) {
            errno = int(-step);
            *answer = -1;
            return -1;
        }
        // Zero answers the call with 0 moved bytes, which a read takes as the file's end.
        if (step == 0) {
            *answer = 0;
            return -1;
        }
        // A positive step only narrows the call: wanted 1000 with step 3 lets 3 through, and the
        // real call may still move fewer.
        return long(std::min<size_t>(wanted, size_t(step)));
    }
};
// Global so the replaced C functions can reach them. cleanup resets all three after each test.
Script writes, reads, preads;

template <typename F>
F real(const char* name)
{
    // RTLD_NEXT finds the next definition after this one, which is the C library's function this
    // file replaces.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    // Looked up once, on the first call.
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    ssize_t answer = 0;
    // Only the scripted descriptor is touched; writes to anything else, such as the test log, go
    // straight through.
    if (fd == writes.fd) {
        const long n = writes.next(size, &answer);
        if (n < 0)
            return answer;
        size = size_t(n);
    }
    return next(fd, data, size);
}

extern "C" ssize_t read(int fd, void* into, size_t size)
{
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    ssize_t answer = 0;
    if (fd == reads.fd) {
        const long n = reads.next(size, &answer);
        if (n < 0)
            return answer;
        size = size_t(n);
    }
    return next(fd, into, size);
}

namespace {
// Both positioned-read symbols lead here, so the script sees the read whichever of the two the
// caller is linked to.
ssize_t scriptedPread(const char* name, int fd, void* into, size_t size, off_t offset)
{
    static auto next = real<ssize_t (*)(int, void*, size_t, off_t)>(name);
    ssize_t answer = 0;
    if (fd == preads.fd) {
        const long n = preads.next(size, &answer);
        if (n < 0)
            return answer;
        size = size_t(n);
    }
    return next(fd, into, size, offset);
}
}  // namespace

extern "C" ssize_t pread(int fd, void* into, size_t size, off_t offset)
{
    return scriptedPread("pread", fd, into, size, offset);
}
extern "C" ssize_t pread64(int fd, void* into, size_t size, off_t offset)
{
    return scriptedPread("pread64", fd, into, size, offset);
}

using namespace fern;

// Lets a vector of steps be a QTest data column.
Q_DECLARE_METATYPE(std::vector<long>)

namespace {
// Bytes cycle through 23 letters, 'a' to 'w', so a range read from the wrong place or twice does
// not compare equal. Byte 25, for example, is 'c'.
QByteArray numbered(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}
}  // namespace

// Every file lives in one temporary folder, shared by all the tests and removed at the end.
class TestPosixFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The file system's own bytes for a name inside the test folder.
    QByteArray native(const QString& name) const { return nativeName(dir.filePath(name)); }
    // Fixtures by stdio on the name's own bytes: QFile would write a byte that is not UTF-8
    // as something else.
    QByteArray makeFile(const QString& name, const QByteArray& bytes) const
    {
        const QByteArray path = native(name);
        FILE* f = std::fopen(path.constData(), "wb");
        if (!f)
            return {};
        const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
        // fclose is checked as well, since buffered bytes may only fail to reach the file there.
        // An empty result means the fixture was not made.
        return std::fclose(f) == 0 && written ? path : QByteArray();
    }
    QByteArray contents(const QString& name) const
    {
        FILE* f = std::fopen(native(name).constData(), "rb");
        // The placeholder cannot equal any expected content, so a missing file fails the
        // comparison.
        if (!f)
            return "(unreadable)";
        QByteArray bytes;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, qsizetype(n));
        std::fclose(f);
        return bytes;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    // QTemporaryDir cannot remove a name that is not UTF-8: it would ask for another one.
    void cleanupTestCase()
    {
        const QByteArray folder = nativeName(dir.path());
        // These are the non-UTF-8 names and the listed folder's files made by the tests below; the
        // folder removal then finds nothing it cannot name.
        for (const char* name : {"caf\xe9-\xff\xfe.bin", "listed/a", "listed/b\xff\x80", "listed/\xe9t\xe9"})
            ::unlink((folder + '/' + name).constData());
    }
    // Descriptor numbers are reused, so a script left set could catch calls on a file opened by a
    // later test.
    void cleanup()
    {
        writes = {};
        reads = {};
        preads = {};
    }

    void writeAllWritesEveryByteOnce_data()
    {
        QTest::addColumn<std::vector<long>>("steps");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("written");  // bytes in the file afterwards
        QTest::newRow("plain") << std::vector<long>{} << 0 << 1000;
        QTest::newRow("interrupted before the first byte") << std::vector<long>{-EINTR} << 0 << 1000;
        // The scripted steps let 3, 1 and 500 bytes through, 504 in all, with the EINTRs retried.
        // The remaining 496 then go through unscripted, leaving the whole 1000 in the file.
        QTest::newRow("short writes with interruptions between")
            << std::vector<long>{3, -EINTR, 1, -EINTR, -EINTR, 500} << 0 << 1000;
        // A write that moves nothing ends writeAll with EIO, keeping the 10 bytes already written.
        QTest::newRow("a write that takes nothing") << std::vector<long>{10, 0} << EIO << 10;
        // EINTR is retried, and ENOSPC is then returned as the result, with the first 400 bytes in
        // the file.
        QTest::newRow("disk full after a part") << std::vector<long>{400, -EINTR, -ENOSPC} << ENOSPC << 400;
    }
    // The result is 0 on success and an errno value otherwise.
    void writeAllWritesEveryByteOnce()
    {
        QFETCH(std::vector<long>, steps);
        QFETCH(int, result);
        QFETCH(int, written);
        const QString name = QStringLiteral("written-%1").arg(QTest::currentDataTag());
        FileDescriptor fd(::open(native(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        QVERIFY(fd.isOpen());
        const QByteArray bytes = numbered(1000);
        writes.fd = fd.get();
        writes.steps = steps;
        QCOMPARE(writeAll(fd.get(), bytes.constData(), size_t(bytes.size())), result);
        // An empty script shows that writeAll made at least as many calls as there were steps, and
        // so retried each interruption.
        QVERIFY(writes.steps.empty());
        // Cleared before the close and the re-read, so no later descriptor with this number is
        // scripted.
        writes = {};
        QCOMPARE(fd.close(), 0);
        QCOMPARE(contents(name), bytes.left(written));
    }

    void readUpToStopsAtTheLimitOrTheEnd_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        QTest::addColumn<std::vector<long>>("steps");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("read");
        QTest::newRow("file under the limit") << 100 << 1000 << std::vector<long>{} << 0 << 100;
        QTest::newRow("file cut at the limit") << 100 << 40 << std::vector<long>{} << 0 << 40;
        QTest::newRow("limit at the very size") << 100 << 100 << std::vector<long>{} << 0 << 100;
        QTest::newRow("empty file") << 0 << 10 << std::vector<long>{} << 0 << 0;
        QTest::newRow("no room at all") << 100 << 0 << std::vector<long>{} << 0 << 0;
        // The file spans several reads, and the limit ends the third one partway.
        QTest::newRow("past one chunk, cut inside the third")
            << 200000 << 150001 << std::vector<long>{} << 0 << 150001;
        // The scripted reads let 7 and then 1 byte through. The rest follows unscripted until the
        // file ends at 100.
        QTest::newRow("interrupted and short reads")
            << 100 << 1000 << std::vector<long>{-EINTR, 7, -EINTR, -EINTR, 1} << 0 << 100;
        // After 10 bytes the EIO is returned, and the 10 bytes stay in the container.
        QTest::newRow("a failing read keeps what came before") << 100 << 1000 << std::vector<long>{10, -EIO} << EIO << 10;
    }
    void readUpToStopsAtTheLimitOrTheEnd()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        QFETCH(std::vector<long>, steps);
        QFETCH(int, result);
        QFETCH(int, read);
        const QByteArray bytes = numbered(size);
        const QByteArray path = makeFile(QStringLiteral("read-%1").arg(QTest::currentDataTag()), bytes);
        QVERIFY(!path.isEmpty());

        // Both kinds of container the callers use, each from the file's start.
        std::string asString = "kept:";
        FileDescriptor a(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(a.isOpen());
        reads.fd = a.get();
        reads.steps = steps;
        // The limit bounds the container's whole size, not the new bytes, and readUpTo appends. So
        // the 5-byte prefix gets a limit 5 larger, and in the 40-byte row the result is 45 bytes.
        QCOMPARE(readUpTo(a.get(), size_t(limit) + 5, asString), result);
        QCOMPARE(QByteArray::fromStdString(asString), "kept:" + bytes.left(read));

        QByteArray asBytes;
        FileDescriptor b(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(b.isOpen());
        // A fresh script for the second descriptor, with its call count back at zero.
        reads = {};
        reads.fd = b.get();
        reads.steps = steps;
        QCOMPARE(readUpTo(b.get(), size_t(limit), asBytes), result);
        QCOMPARE(asBytes, bytes.left(read));
    }

    void readAtReadsExactlyTheRange_data()
    {
        QTest::addColumn<qulonglong>("offset");
        QTest::addColumn<int>("length");
        QTest::addColumn<std::vector<long>>("steps");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("error");  // errno after a failed read: 0 for the file's end
        QTest::newRow("inside") << 2ull << 5 << std::vector<long>{} << true << 0;
        QTest::newRow("up to the very end") << 5ull << 5 << std::vector<long>{} << true << 0;
        // An empty range at the very end is still whole.
        QTest::newRow("nothing, at the end") << 10ull << 0 << std::vector<long>{} << true << 0;
        // Only 2 of the 5 bytes exist past offset 8, so the read is not whole, and errno 0 tells
        // the file's end from a failure.
        QTest::newRow("across the end") << 8ull << 5 << std::vector<long>{} << false << 0;
        QTest::newRow("starting at the end") << 10ull << 1 << std::vector<long>{} << false << 0;
        QTest::newRow("far past the end") << (1ull << 40) << 4 << std::vector<long>{} << false << 0;
        // The scripted reads let 2 and then 3 bytes through; the last 5 follow in one unscripted
        // call.
        QTest::newRow("interrupted and short") << 0ull << 10 << std::vector<long>{-EINTR, 2, -EINTR, 3} << true << 0;
        // After 4 bytes the read fails, and errno must still be EIO on return.
        QTest::newRow("a failing read") << 0ull << 10 << std::vector<long>{4, -EIO} << false << EIO;
    }
    void readAtReadsExactlyTheRange()
    {
        QFETCH(qulonglong, offset);
        QFETCH(int, length);
        QFETCH(std::vector<long>, steps);
        QFETCH(bool, whole);
        QFETCH(int, error);
        const QByteArray bytes("0123456789");
        const QByteArray path = makeFile(QStringLiteral("ten"), bytes);
        FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(fd.isOpen());
        // The position is not read from: a positioned read must not depend on it or move it.
        QCOMPARE(::lseek(fd.get(), 7, SEEK_SET), off_t(7));
        preads.fd = fd.get();
        preads.steps = steps;
        // Filled with '#' so that bytes the read never touched show up in the comparison.
        QByteArray into(length, '#');
        // No system call sets errno to this value. An errno of 0 after reaching the end therefore
        // has to come from readAt itself.
        errno = 12345;
        QCOMPARE(readAt(fd.get(), offset, into.data(), size_t(length)), whole);
        // Every scripted step was used, so each interruption was retried rather than taken as
        // failure.
        QVERIFY(preads.steps.empty());
        if (whole)
            QCOMPARE(into, bytes.mid(qsizetype(offset), length));
        else
            QCOMPARE(errno, error);
        // Still at 7 after the read, which shows it neither used nor moved the file position.
        QCOMPARE(::lseek(fd.get(), 0, SEEK_CUR), off_t(7));
    }

    // An executable's headers read page by page: an interrupted read is no missing page.
    void pagedReadsSurviveInterruptions()
    {
        QByteArray bytes = numbered(3 * 4096);
        // The four bytes read as the little-endian value 0x12345678, starting 6 bytes into the
        // second page.
        bytes.replace(4096 + 6, 4, QByteArray("\x78\x56\x34\x12", 4));
        const QByteArray path = makeFile(QStringLiteral("paged"), bytes);
        FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(fd.isOpen());
        PagedFile paged(fd.get(), uint64_t(bytes.size()));
        preads.fd = fd.get();
        // An interruption, a 100-byte short read and another interruption come before the rest of
        // the page arrives unscripted.
        preads.steps = {-EINTR, 100, -EINTR};
        QCOMPARE(paged.u32(4096 + 6), std::optional<uint32_t>(0x12345678u));
        QVERIFY(preads.steps.empty());
        // A range covering the whole last page comes back at its full length.
        QCOMPARE(paged.sub(2 * 4096, 4096).size(), size_t(4096));
    }

    void openRegularTakesOnlyRegularFiles_data()
    {
        QTest::addColumn<QByteArray>("name");  // in the test's folder, as the file system holds it
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("opened");
        QTest::newRow("regular file") << QByteArray("plain.bin") << 0 << true;
        QTest::newRow("name that is not UTF-8") << QByteArray("caf\xe9-\xff\xfe.bin") << 0 << true;
        // The err:: values are the program's own error numbers, not errno.
        QTest::newRow("missing") << QByteArray("nothing.bin") << err::FileNotFound << false;
        QTest::newRow("through a file as a folder") << QByteArray("plain.bin/x") << err::PathNotFound << false;
        // Rows with opened true and an error are things that exist and open but are not regular
        // files. The result then holds no descriptor.
        QTest::newRow("folder") << QByteArray("folder") << err::PathFileAccess << true;
        QTest::newRow("FIFO without a writer") << QByteArray("fifo") << err::PathFileAccess << true;
        // Names starting with '/' are used as they are, outside the test folder.
        QTest::newRow("character device") << QByteArray("/dev/null") << err::PathFileAccess << true;
    }
    void openRegularTakesOnlyRegularFiles()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, error);
        QFETCH(bool, opened);
        const QByteArray folder = nativeName(dir.path());
        // Every row makes the fixtures again; makeFile truncates, so the contents stay the same.
        QVERIFY(!makeFile(QStringLiteral("plain.bin"), "plain!").isEmpty());
        // Made through the name the user sees: the carried bytes must come back as they were.
        const QString odd = fromNativeName(QByteArray("caf\xe9-\xff\xfe.bin"));
        QVERIFY(!makeFile(odd, "odd bytes").isEmpty());
        ::mkdir((folder + "/folder").constData(), 0700);
        // The folder and FIFO survive from earlier rows, so EEXIST is the one failure accepted.
        if (::mkfifo((folder + "/fifo").constData(), 0600) != 0)
            QCOMPARE(errno, EEXIST);

        const QByteArray path = name.startsWith('/') ? name : folder + '/' + name;
        // A FIFO that blocked the open would hang here; the test's time limit would tell.
        const RegularFile file = openRegularNonBlocking(path.constData());
        QCOMPARE(file.error, error);
        QCOMPARE(file.opened, opened);
        // A descriptor is handed back only when there is no error.
        QCOMPARE(file.file.isOpen(), error == 0);
        if (error == 0) {
            struct stat st;
            QCOMPARE(::stat(path.constData(), &st), 0);
            QCOMPARE(file.size, uint64_t(st.st_size));
            std::string bytes;
            // Reading through the returned descriptor must give the same bytes the file holds on
            // disk.
            QCOMPARE(readUpTo(file.file.get(), 100, bytes), 0);
            QCOMPARE(QByteArray::fromStdString(bytes), contents(fromNativeName(name)));
        }
    }

    // A file this user may not read is refused as such, told apart from a missing one.
    void openRegularReportsARefusal()
    {
        const QByteArray path = makeFile(QStringLiteral("private.bin"), "secret");
        // Mode 0 refuses everyone but a privileged user, which is why the open below runs
        // unprivileged.
        QVERIFY(::chmod(path.constData(), 0) == 0);
        QVERIFY(test::handToUnprivileged(dir.path()));
        const QString failure = test::runUnprivileged([&]() -> QString {
            const RegularFile file = openRegularNonBlocking(path.constData());
            // Any mismatch comes back as text, since the check runs where QVERIFY cannot report
            // it.
            if (file.error != err::PermissionDenied || file.opened || file.file.isOpen())
                return QStringLiteral("error %1, opened %2").arg(file.error).arg(file.opened);
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void folderHandleListsNamesAsTheyAre()
    {
        const QByteArray folder = nativeName(dir.filePath(QStringLiteral("listed")));
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        // One name is plain, and the other two hold bytes that are not valid UTF-8.
        const std::vector<QByteArray> names{"a", "b\xff\x80", "\xe9t\xe9"};
        for (const QByteArray& n : names)
            QVERIFY(FileDescriptor(::open((folder + '/' + n).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)).isOpen());

        const FolderHandle handle(folder.constData());
        QVERIFY(handle.isOpen());
        struct stat st;
        QCOMPARE(::fstat(handle.fd(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        std::vector<QByteArray> seen;
        // get() is the directory stream and fd() the descriptor under it; both come from the one
        // handle.
        while (const dirent* e = ::readdir(handle.get())) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                seen.push_back(e->d_name);
        }
        // readdir promises no order, so both lists are sorted before they are compared.
        std::sort(seen.begin(), seen.end());
        std::vector<QByteArray> expected = names;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(seen, expected);
    }

    void folderHandleKeepsWhyItFailed_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << QByteArray("no-such-folder") << ENOENT;
        QTest::newRow("a file") << QByteArray("plain.bin") << ENOTDIR;
    }
    void folderHandleKeepsWhyItFailed()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, error);
        QVERIFY(!makeFile(QStringLiteral("plain.bin"), "plain!").isEmpty());
        const FolderHandle handle((nativeName(dir.path()) + '/' + name).constData());
        // A failed handle holds a null stream and a -1 descriptor, and errno keeps the open's
        // reason.
        QVERIFY(!handle.isOpen());
        QCOMPARE(handle.get(), nullptr);
        QCOMPARE(errno, error);
        QCOMPARE(handle.fd(), -1);
    }

    // Each descriptor is closed exactly once, by whoever owns it last.
    void descriptorClosesOnceByItsLastOwner()
    {
        const QByteArray path = makeFile(QStringLiteral("owned"), "x");
        int number = -1;
        {
            FileDescriptor first(::open(path.constData(), O_RDONLY | O_CLOEXEC));
            number = first.get();
            QVERIFY(number >= 0);
            // Moving leaves the source at -1, so only the new owner will close the number.
            FileDescriptor second(std::move(first));
            QCOMPARE(first.get(), -1);
            {
                FileDescriptor third;
                // Move-assigned, and destroyed at the brace: this is where the number is closed.
                third = std::move(second);
            }
            // EBADF shows the number really was closed when the last owner went.
            QCOMPARE(::fcntl(number, F_GETFD), -1);
            QCOMPARE(errno, EBADF);
            // Another file given the same number meanwhile must stay open when the moved-from
            // owners go.
            const int again = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            // POSIX gives the lowest free number, so the new file takes exactly the closed one.
            QCOMPARE(again, number);
        }
        // Leaving the block destroyed the two moved-from owners. The reused number must still be
        // open afterwards.
        QVERIFY(::fcntl(number, F_GETFD) != -1);
        ::close(number);

        FileDescriptor closed(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(closed.isOpen());
        // An explicit close reports the close's result and leaves the owner empty.
        QCOMPARE(closed.close(), 0);
        QVERIFY(!closed.isOpen());
        QCOMPARE(closed.close(), 0);  // a second close is nothing, not EBADF
    }
};

// Runs the tests with a core application only; no window system is needed.
QTEST_GUILESS_MAIN(TestPosixFile)
#include "tst_posixfile.moc"
