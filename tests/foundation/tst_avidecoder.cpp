// AVI files decoded frame by frame: uncompressed and compressed files made by FFmpeg's own
// tool at test time, and files that are damaged, truncated or not AVI at all.

#include "apperror.h"
#include "avidecoder.h"
#include "avifixtures.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {
// The four colours each test clip shows, one per frame and in this order. Frame i must show
// kColours[i % 4], and truncatedFiles bounds frameIndex by this list's size.
const QList<QColor> kColours = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

// True when each of red, green and blue differs by at most tolerance, with alpha ignored. For
// example, pixel (250, 4, 0) against pure red passes with tolerance 8 and fails with 0.
bool near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}
// Samples the centre pixel, (16, 12) for the 32 x 24 clips, away from the block edges where lossy
// codecs blur colours.
QRgb middle(const QImage& img) { return img.pixel(img.width() / 2, img.height() / 2); }

// Gives an empty array when the file can't be opened, so callers check isEmpty to catch a clip
// that wasn't made.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A failed QVERIFY here returns only from this helper; the calling test goes on, with the failure
// already recorded.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

class TestAviDecoder : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Makes the clip for a codec once and reuses it by path in later slots, because the temporary
    // dir lives as long as the test object. Returns an empty string when makeAvi fails, which
    // callers check.
    QString made(const QString& codec)
    {
        const QString path = dir.filePath(codec + QStringLiteral(".avi"));
        if (!QFile::exists(path) && !makeAvi(path, kColours, codec))
            return {};
        return path;
    }

private slots:
    void initTestCase()
    {
        // Fails the run instead of skipping, since every clip here comes from the ffmpeg tool.
        if (!ffmpegAvailable())
            QFAIL("the ffmpeg tool is needed to make the test files (scripts/deps.sh installs it)");
    }

    // Per-codec colour tolerance: 0 for raw video, whose colours must come back exact, and wider
    // for the lossy codecs.
    void framesInOrderAndRoundAgain_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("uncompressed") << "rawvideo" << 0;
        QTest::newRow("Microsoft Video 1") << "msvideo1" << 8;
        QTest::newRow("Cinepak") << "cinepak" << 24;
        QTest::newRow("Motion JPEG") << "mjpeg" << 24;
    }
    void framesInOrderAndRoundAgain()
    {
        QFETCH(QString, codec);
        QFETCH(int, tolerance);
        const QString path = made(codec);
        QVERIFY(!path.isEmpty());
        AviDecoder avi(path);
        QCOMPARE(avi.frameSize(), QSize(32, 24));
        QCOMPARE(avi.frameIntervalMs(), 200);  // 5 frames a second
        QCOMPARE(avi.frameIndex(), 0);
        // Two full rounds, 8 steps. After the fourth frame next() must still return true and
        // frameIndex must wrap to 0, which shows the clip loops.
        for (int step = 0; step < 2 * kColours.size(); ++step) {
            const int expected = step % int(kColours.size());
            QCOMPARE(avi.frameIndex(), expected);
            QVERIFY2(near(middle(avi.frame()), kColours[expected], tolerance),
                     qPrintable(QStringLiteral("step %1: %2").arg(step).arg(middle(avi.frame()), 8, 16)));
            QVERIFY(avi.next());
        }
    }

    // Frames larger than any clip a preview plays are refused before the decoder allocates
    // them (16000 x 16000 took 1.4 GB); a real 4800 x 4800 clip shows the rule. Decoded in a
    // child, whose peak memory the parent reads.
    void framesPastTheLimitAreRefused()
    {
        const QString path = dir.filePath(QStringLiteral("large.avi"));
        QVERIFY(makeAvi(path, {QColor(255, 0, 0)}, QStringLiteral("mjpeg"), 5, QSize(4800, 4800)));
        // The decode runs in a forked child so that its peak memory can be measured alone, and so
        // that a huge allocation there can't take the test process down.
        const pid_t child = ::fork();
        if (child == 0) {
            int code = 0;
            try {
                AviDecoder avi(path);
                // Reaching this line means the constructor accepted the over-limit frame, so exit
                // code 2 marks a failure.
                code = 2;  // opened, with its frame decoded whole
            } catch (const AppError& e) {
                // Only InvalidPicture exits 0. Other AppError numbers exit 3 and other exceptions
                // exit 4, so the parent's exit-status check tells the cases apart.
                code = e.number() == err::InvalidPicture ? 0 : 3;
            } catch (...) {
                code = 4;
            }
            ::_exit(code);
        }
        int status = 0;
        rusage usage{};
        // wait4 reaps the child and fills usage with its resource use, including its peak resident
        // size.
        QCOMPARE(::wait4(child, &status, 0, &usage), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // ru_maxrss is counted in kilobytes on Linux, so 512000 gives 500 MB, which fails the 400
        // MB limit below.
        const long peakMb = usage.ru_maxrss / 1024;
        QVERIFY2(peakMb < 400, qPrintable(QStringLiteral("%1 MB at the peak").arg(peakMb)));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("number");
        // A null array means refusedFiles writes nothing, so the path doesn't exist.
        QTest::newRow("missing") << "missing.avi" << QByteArray() << int(err::FileNotFound);
        // Empty but not null, so a file of zero bytes is written.
        QTest::newRow("empty") << "empty.avi" << QByteArray("") << int(err::InvalidPicture);
        QTest::newRow("text") << "text.avi" << QByteArray("just some words\n") << int(err::InvalidPicture);
        // The length 16 is given explicitly because the literal holds NUL bytes, which would
        // otherwise end it early.
        QTest::newRow("RIFF of another kind") << "wave.avi" << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)
                                              << int(err::InvalidPicture);
        // A playlist names other files; only the AVI reader is used, so none is read.
        QTest::newRow("playlist") << "list.avi" << QByteArray("#EXTM3U\n#EXTINF:1,\n/etc/passwd\n")
                                  << int(err::InvalidPicture);
        // A marker: refusedFiles makes a folder at this path instead of writing the bytes.
        QTest::newRow("folder") << "folder.avi" << QByteArray("dir") << int(err::PathFileAccess);
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, number);
        const QString path = dir.filePath(name);
        if (bytes == "dir")
            QVERIFY(QDir().mkpath(path));
        else if (!bytes.isNull())
            writeBytes(path, bytes);
        try {
            AviDecoder avi(path);
            QFAIL("opened");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), number);
        }
    }

    void unreadableFile()
    {
        // Root bypasses file permissions, so the refusal can't be shown there.
        if (::geteuid() == 0)
            QSKIP("root reads any file");
        const QString path = dir.filePath(QStringLiteral("locked.avi"));
        QVERIFY(QFile::copy(made(QStringLiteral("rawvideo")), path));
        // An empty permission set leaves the copy unreadable to its owner.
        QFile::setPermissions(path, QFileDevice::Permissions());
        try {
            AviDecoder avi(path);
            QFAIL("opened");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), int(err::PermissionDenied));
        }
    }

    // Cut short: either refused, or the frames that are there play round without end.
    void truncatedFiles_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<double>("kept");
        // Two codecs times four fractions gives eight rows, named like "rawvideo 30%".
        for (const char* codec : {"rawvideo", "msvideo1"})
            for (double kept : {0.05, 0.3, 0.6, 0.9})
                QTest::addRow("%s %.0f%%", codec, kept * 100) << QString::fromLatin1(codec) << kept;
    }
    void truncatedFiles()
    {
        QFETCH(QString, codec);
        QFETCH(double, kept);
        const QByteArray whole = bytesOf(made(codec));
        QVERIFY(!whole.isEmpty());
        const QString path = dir.filePath(QStringLiteral("cut.avi"));
        // Keeps the leading fraction of the file. With kept 0.3, a 10000-byte clip becomes 3000
        // bytes.
        writeBytes(path, whole.left(qsizetype(whole.size() * kept)));
        try {
            AviDecoder avi(path);
            // Twelve steps is more than the four frames, so any frames that survive must wrap
            // round at least twice.
            for (int i = 0; i < 12; ++i)
                if (!avi.next())
                    break;
            // Whatever survived, the index must stay within 0..3.
            QVERIFY(avi.frameIndex() >= 0 && avi.frameIndex() < kColours.size());
        } catch (const AppError& e) {
            QCOMPARE(e.number(), int(err::InvalidPicture));
        }
    }

    // Damaged bytes anywhere: refused or decoded, never a crash or a hang.
    void damagedFiles()
    {
        for (const char* codec : {"rawvideo", "msvideo1", "cinepak"}) {
            const QByteArray whole = bytesOf(made(QString::fromLatin1(codec)));
            QVERIFY(!whole.isEmpty());
            // A fixed seed makes the damage the same on every run, so a failing round reproduces.
            // The seed restarts for each codec.
            QRandomGenerator random(1234);
            for (int round = 0; round < 60; ++round) {
                QByteArray bytes = whole;
                // Eight random bytes are overwritten per round, over 60 rounds per codec;
                // positions may repeat.
                for (int k = 0; k < 8; ++k)
                    bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
                const QString path = dir.filePath(QStringLiteral("damaged.avi"));
                writeBytes(path, bytes);
                try {
                    AviDecoder avi(path);
                    // A damaged file that does open must still give a frame.
                    QVERIFY(!avi.frame().isNull());
                    for (int i = 0; i < 10; ++i)
                        if (!avi.next())
                            break;
                } catch (const AppError& e) {
                    QCOMPARE(e.number(), int(err::InvalidPicture));
                }
            }
        }
    }

    // The animations a desktop's shell library holds (copy, delete, search, ...): give their
    // folder in FERNSCOPE_REAL_AVI to check them; nothing of them is kept here.
    void realAnimations()
    {
        const QString folder = qEnvironmentVariable("FERNSCOPE_REAL_AVI");
        // An unset or empty variable skips the test.
        if (folder.isEmpty())
            QSKIP("FERNSCOPE_REAL_AVI names no folder of real AVI files");
        const QStringList names = QDir(folder).entryList(QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& n : names) {
            AviDecoder avi(QDir(folder).filePath(n));
            QVERIFY(!avi.frame().isNull());
            // The first frame is already counted. Stepping stops when the index wraps to 0 or
            // next() fails.
            int frames = 1;
            while (avi.next() && avi.frameIndex() != 0)
                ++frames;
            // A file with a single frame fails, and the message names it.
            QVERIFY2(frames > 1, qPrintable(n));
            qInfo("%s: %dx%d, %d frames, %d ms each", qPrintable(n), avi.frameSize().width(),
                  avi.frameSize().height(), frames, avi.frameIntervalMs());
        }
    }
};

QTEST_GUILESS_MAIN(TestAviDecoder)
#include "tst_avidecoder.moc"
