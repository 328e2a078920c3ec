// SPDX-License-Identifier: GPL-3.0-or-later
// AVI files decoded frame by frame: uncompressed and compressed files made by FFmpeg's own
// tool at test time, and files that are damaged, truncated or not AVI at all.

#include "apperror.h"
#include "avidecoder.h"
#include "avifixtures.h"
#include "faults.h"
#include "faults.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {
const QList<QColor> kColours = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

bool near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}
QRgb middle(const QImage& img) { return img.pixel(img.width() / 2, img.height() / 2); }

quint32 le32(const QByteArray& b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}
// The video frames of an AVI file whose chunks lie whole within its first `kept` bytes: the
// chunks of its "movi" list are walked as the format lays them out, one after another.
int wholeFramesWithin(const QByteArray& avi, qsizetype kept)
{
    const qsizetype movi = avi.indexOf("movi");
    if (movi < 0 || movi + 4 > kept)
        return 0;
    int frames = 0;
    for (qsizetype at = movi + 4; at + 8 <= avi.size();) {
        const QByteArray id = avi.mid(at, 4);
        if (id == "idx1")
            break;
        const qsizetype end = at + 8 + qsizetype(le32(avi, at + 4));
        if ((id.endsWith("dc") || id.endsWith("db")) && end <= kept)
            ++frames;
        at = end + (end & 1);
    }
    return frames;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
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
        if (!ffmpegAvailable())
            QFAIL("the ffmpeg tool is needed to make the test files (scripts/deps.sh installs it)");
    }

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
        const ChildOutcome run = runInChild([&] {
            try {
                AviDecoder avi(path);
                return 2;  // opened, with its frame decoded whole
            } catch (const AppError& e) {
                return e.number() == err::InvalidPicture ? 0 : 3;
            }
        });
        QCOMPARE(run.exitCode, 0);
        const long peakMb = run.peakMb;
        QVERIFY2(peakMb < 400, qPrintable(QStringLiteral("%1 MB at the peak").arg(peakMb)));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("number");
        QTest::newRow("missing") << "missing.avi" << QByteArray() << int(err::FileNotFound);
        QTest::newRow("empty") << "empty.avi" << QByteArray("") << int(err::InvalidPicture);
        QTest::newRow("text") << "text.avi" << QByteArray("just some words\n") << int(err::InvalidPicture);
        QTest::newRow("RIFF of another kind") << "wave.avi" << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)
                                              << int(err::InvalidPicture);
        // A playlist names other files; only the AVI reader is used, so none is read.
        QTest::newRow("playlist") << "list.avi" << QByteArray("#EXTM3U\n#EXTINF:1,\n/etc/passwd\n")
                                  << int(err::InvalidPicture);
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

    // Read by a user whom the permissions bind (root reads any file).
    void unreadableFile()
    {
        QTemporaryDir where;
        const QString path = where.filePath(QStringLiteral("locked.avi"));
        QVERIFY(QFile::copy(made(QStringLiteral("rawvideo")), path));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QVERIFY(handToUnprivileged(where.path()));
        const QString failure = runUnprivileged([&]() -> QString {
            try {
                AviDecoder avi(path);
                return QStringLiteral("opened");
            } catch (const AppError& e) {
                return e.number() == int(err::PermissionDenied) ? QString() : QStringLiteral("error %1").arg(e.number());
            }
        });
        QCOMPARE(failure, QString());
    }

    // Cut short: the frames that are there whole play round without end, first to last; a
    // file cut before its first whole frame is refused as no picture.
    void truncatedFiles_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<double>("kept");
        QTest::addColumn<int>("tolerance");
        // kept: the part of the frame data left; below 0, the headers are cut in half.
        for (const char* codec : {"rawvideo", "msvideo1"})
            for (double kept : {-0.5, 0.0, 0.3, 0.6, 0.9, 1.0})
                QTest::addRow("%s %s", codec,
                              kept < 0 ? "headers cut" : qPrintable(QStringLiteral("%1% of the frames").arg(kept * 100)))
                    << QString::fromLatin1(codec) << kept << (codec == QByteArray("rawvideo") ? 0 : 8);
    }
    void truncatedFiles()
    {
        QFETCH(QString, codec);
        QFETCH(double, kept);
        QFETCH(int, tolerance);
        const QByteArray whole = bytesOf(made(codec));
        QVERIFY(!whole.isEmpty());
        // The frame data runs from the "movi" list's type to the index after it.
        const qsizetype movi = whole.indexOf("movi"), index = whole.lastIndexOf("idx1");
        QVERIFY(movi > 0 && index > movi);
        const qsizetype cut = kept < 0 ? movi / 2 : movi + 4 + qsizetype((index - movi - 4) * kept);
        const int frames = wholeFramesWithin(whole, cut);
        const QString path = dir.filePath(QStringLiteral("cut.avi"));
        writeBytes(path, whole.left(cut));
        try {
            AviDecoder avi(path);
            QVERIFY2(frames > 0, "opened without a whole frame");
            for (int step = 0; step < 3 * frames; ++step) {
                const int expected = step % frames;
                QCOMPARE(avi.frameIndex(), expected);
                QVERIFY2(near(middle(avi.frame()), kColours[expected], tolerance),
                         qPrintable(QStringLiteral("step %1: %2").arg(step).arg(middle(avi.frame()), 8, 16)));
                QVERIFY(avi.next());
            }
        } catch (const AppError& e) {
            QCOMPARE(e.number(), int(err::InvalidPicture));
            QCOMPARE(frames, 0);
        }
    }

    // Damaged bytes anywhere: refused or decoded, never a crash or a hang.
    void damagedFiles()
    {
        for (const char* codec : {"rawvideo", "msvideo1", "cinepak"}) {
            const QByteArray whole = bytesOf(made(QString::fromLatin1(codec)));
            QVERIFY(!whole.isEmpty());
            QRandomGenerator random(1234);
            for (int round = 0; round < 60; ++round) {
                QByteArray bytes = whole;
                for (int k = 0; k < 8; ++k)
                    bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
                const QString path = dir.filePath(QStringLiteral("damaged.avi"));
                writeBytes(path, bytes);
                try {
                    AviDecoder avi(path);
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
        if (folder.isEmpty())
            QSKIP("FERNSCOPE_REAL_AVI names no folder of real AVI files");
        const QStringList names = QDir(folder).entryList(QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& n : names) {
            AviDecoder avi(QDir(folder).filePath(n));
            QVERIFY(!avi.frame().isNull());
            int frames = 1;
            while (avi.next() && avi.frameIndex() != 0)
                ++frames;
            QVERIFY2(frames > 1, qPrintable(n));
            qInfo("%s: %dx%d, %d frames, %d ms each", qPrintable(n), avi.frameSize().width(),
                  avi.frameSize().height(), frames, avi.frameIntervalMs());
        }
    }
};

QTEST_GUILESS_MAIN(TestAviDecoder)
#include "tst_avidecoder.moc"
