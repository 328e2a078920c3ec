// Small files that claim or hold far more than they show: each is listed, extracted, probed or
// drawn by the real programs in a child process, and must end within 2 s and 256 MB on a
// debug build (more under the sanitizers, which slow everything and keep freed memory).

#include "fixtures.h"
#include "metafixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fern::test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kMilliseconds = 10000;
constexpr long kMegabytes = 1024;
constexpr bool kSanitized = true;
#else
constexpr qint64 kMilliseconds = 2000;
constexpr long kMegabytes = 256;
constexpr bool kSanitized = false;
#endif
// A run past this is stopped: the file made the program hang.
constexpr qint64 kGiveUpMilliseconds = 30000;

struct Outcome {
    int exitCode = -1;  // -1 when it did not exit by itself
    QByteArray output;  // standard output and error
    qint64 milliseconds = 0;
    long peakMegabytes = 0;
};

// Runs argv with its output in a file, stopping it after kGiveUpMilliseconds. Its address
// space is capped (not under the sanitizers, which reserve terabytes) so that a run-away
// cannot take the machine down with it.
Outcome runChild(const QStringList& args)
{
    QTemporaryFile outFile;
    if (!outFile.open())
        qFatal("no temporary file");
    std::vector<QByteArray> encoded;
    for (const QString& a : args)
        encoded.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int outFd = outFile.handle();

    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outFd, 1);
        ::dup2(outFd, 2);
        if (!kSanitized) {
            struct rlimit cap = {rlim_t(4) << 30, rlim_t(4) << 30};
            ::setrlimit(RLIMIT_AS, &cap);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome o;
    int status = 0;
    struct rusage usage {};
    bool killed = false;
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (!killed && timer.elapsed() > kGiveUpMilliseconds) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        ::usleep(2000);
    }
    o.milliseconds = timer.elapsed();
    o.peakMegabytes = usage.ru_maxrss / 1024;
    if (WIFEXITED(status))
        o.exitCode = WEXITSTATUS(status);
    QFile read(outFile.fileName());
    if (read.open(QIODevice::ReadOnly))
        o.output = read.readAll();
    return o;
}

QByteArray repeated(const QByteArray& one, int times)
{
    QByteArray out;
    out.reserve(one.size() * times);
    for (int i = 0; i < times; ++i)
        out += one;
    return out;
}

// An animated cursor of `count` frames, each a 1024 x 1024 PNG of one colour (a few KB).
QByteArray aniOfHugeFrames(int count)
{
    const QByteArray frame = makeIco({pngImage(solidImage(1024, 1024, qRgb(200, 30, 30)))}, true);
    return makeAni(std::vector<QByteArray>(size_t(count), frame));
}

// 24 pattern brushes whose RLE bitmaps claim 8192 x 8192, each filling the picture.
QByteArray wmfOfHugePatternBrushes()
{
    const QByteArray dib = makeClaimingRleDib(8192, 8192);
    QByteArray records = wmfRecord(0x02FA, {5, 0, 0, 0, 0}) + wmfRecord(0x012D, {0});  // null pen in slot 0
    for (int i = 1; i <= 24; ++i)
        records += wmfRecord(0x0142, {5, 0}, dib) + wmfRecord(0x012D, {i}) + wmfRecord(0x041B, {1000, 1000, 0, 0});
    return makeWmf(records, 1000, 1000, 25);
}

// Ten STRETCHDIBITS of RLE bitmaps claiming 8192 x 8192, each over the whole frame.
QByteArray emfOfHugeStretches()
{
    const QByteArray dib = makeClaimingRleDib(8192, 8192);
    const uint32_t w = 1000, h = 1000, header = 48;
    QByteArray records;
    for (int i = 0; i < 10; ++i)
        records += emfRecord(81, {0, 0, w, h, 0, 0, 0, 0, 8192, 8192, 80, header, 80 + header,
                                  uint32_t(dib.size()) - header, 0, 0xCC0020, w, h},
                             dib);
    return makeEmfOf(records, int(w) * 10, int(h) * 10);
}

// 600,000 pens created and never deleted, then a rectangle.
QByteArray wmfOfManyPens()
{
    return makeWmf(repeated(wmfRecord(0x02FA, {0, 1, 0, 0, 0}), 600000) + wmfRecord(0x041B, {100, 100, 0, 0}), 100,
                   100, 65535);
}

IconGroups manyGroups(int count)
{
    const IcoImage image = icoImage(solidImage(16, 16, qRgb(10, 20, 30)), 4);
    return IconGroups(size_t(count), std::vector<IcoImage>{image});
}

// The file of that name, made anew.
QByteArray fixture(const QString& name)
{
    if (name == u"huge.ani")
        return aniOfHugeFrames(4096);
    if (name == u"plain.ani")
        return makeIco({icoImage(solidImage(32, 32, qRgb(1, 2, 3)), 8)});
    if (name == u"brushes.wmf")
        return wmfOfHugePatternBrushes();
    if (name == u"stretch.emf")
        return emfOfHugeStretches();
    if (name == u"pens.wmf")
        return wmfOfManyPens();
    if (name == u"busy.wmf")
        return makeBusyWmf(15000);
    if (name == u"many.dll")
        return makePe(manyGroups(8000), false);
    qFatal("no fixture %s", qPrintable(name));
    return {};
}

}  // namespace

class TestAmplification : public QObject {
    Q_OBJECT
    QTemporaryDir files;
    QString outputDir;

    QString icons() const { return QStringLiteral(FERNSCOPE_ICONS_BIN); }
    QString child() const { return QStringLiteral(AMPLIFICATION_CHILD_BIN); }

private slots:
    void initTestCase()
    {
        QVERIFY(files.isValid());
        // Extraction writes each file durably; on a memory file system that costs nothing,
        // so what is timed is the reading and decoding.
        outputDir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fernscope-amplification-%1")
                                                                      .arg(QCoreApplication::applicationPid())
                                                                : files.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(outputDir));
    }
    void cleanupTestCase() { QDir(outputDir).removeRecursively(); }

    void endsFastAndSmall_data()
    {
        QTest::addColumn<QString>("name");     // the file, made by fixture(name) when run
        QTest::addColumn<QStringList>("command");  // FILE and OUT stand for the file and a folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");  // a part of what it prints

        const QString ani = QStringLiteral("huge.ani");
        QTest::newRow("ani of 4096 frames of 1024: list")
            << ani << QStringList{"icons", "list", "FILE"} << 0
            << QStringLiteral(": 1 icon\n  0: 1024x1024, 32-bit, 4096 frames\n");
        QTest::newRow("ani of 4096 frames of 1024: extract")
            << ani << QStringList{"icons", "extract", "FILE", "--format", "png", "-o", "OUT"} << 0
            << QStringLiteral("huge-0.png\n");
        QTest::newRow("ani of 4096 frames of 1024: probe")
            << ani << QStringList{"icons", "probe", "FILE"} << 1 << QStringLiteral(": 481 Invalid picture\n");
        QTest::newRow("ani of 4096 frames of 1024: viewer")
            << ani << QStringList{"child", "grid", "FILE"} << 0
            << QStringLiteral("Graphic Viewer [huge.ani] {Icons/Frames = ");
        QTest::newRow("plain icon named ani: viewer")
            << QStringLiteral("plain.ani") << QStringList{"child", "grid", "FILE"} << 0
            << QStringLiteral("Graphic Viewer [plain.ani] {Icons/Frames = 1}\n");
        QTest::newRow("wmf of rle pattern brushes claiming 8192 x 8192: draw")
            << QStringLiteral("brushes.wmf") << QStringList{"child", "draw", "FILE"} << 0 << QStringLiteral("drawn 1\n");
        QTest::newRow("emf of stretchdibits claiming 8192 x 8192: draw")
            << QStringLiteral("stretch.emf") << QStringList{"child", "draw", "FILE"} << 0 << QStringLiteral("drawn 1\n");
        QTest::newRow("emf of stretchdibits claiming 8192 x 8192: probe")
            << QStringLiteral("stretch.emf") << QStringList{"icons", "probe", "FILE"} << 0
            << QStringLiteral(": metafile, 10000 x 10000 HIMETRIC");
        QTest::newRow("wmf of 600,000 pens: draw")
            << QStringLiteral("pens.wmf") << QStringList{"child", "draw", "FILE"} << 0 << QStringLiteral("drawn 1\n");
        QTest::newRow("busy metafile painted 61 times: draw")
            << QStringLiteral("busy.wmf") << QStringList{"child", "draw", "FILE"} << 0 << QStringLiteral("drawn 1\n");
        const QString library = QStringLiteral("many.dll");
        QTest::newRow("library of 8000 icon groups: list")
            << library << QStringList{"icons", "list", "FILE"} << 0 << QStringLiteral(": 8000 icons\n");
        QTest::newRow("library of 8000 icon groups: extract")
            << library << QStringList{"icons", "extract", "FILE", "--format", "png", "-o", "OUT"} << 0
            << QStringLiteral("many-7999.png\n");
        QTest::newRow("library of 8000 icon groups: viewer")
            << library << QStringList{"child", "grid", "FILE"} << 0
            << QStringLiteral("Graphic Viewer [many.dll] {Icons/Frames = 8000}\n");
    }
    void endsFastAndSmall()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, command);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        // Made here and let go before the child starts: the child's peak counts what this
        // process holds when it forks.
        const QString file = writeFixture(files.path(), name, fixture(name));
        for (QString& a : command) {
            if (a == u"icons")
                a = icons();
            else if (a == u"child")
                a = child();
            else if (a == u"FILE")
                a = file;
            else if (a == u"OUT")
                a = outputDir;
        }
        const Outcome o = runChild(command);
        qInfo("%s: %lld ms, %ld MB", qPrintable(QString::fromLatin1(QTest::currentDataTag())), o.milliseconds,
              o.peakMegabytes);
        QVERIFY2(o.exitCode == exitCode, o.output.right(2000).constData());
        QVERIFY2(QString::fromLocal8Bit(o.output).contains(expected), o.output.right(2000).constData());
        QVERIFY2(o.milliseconds < kMilliseconds, qPrintable(QStringLiteral("%1 ms").arg(o.milliseconds)));
        QVERIFY2(o.peakMegabytes < kMegabytes, qPrintable(QStringLiteral("%1 MB").arg(o.peakMegabytes)));
    }
};

QTEST_GUILESS_MAIN(TestAmplification)
#include "tst_amplification.moc"
