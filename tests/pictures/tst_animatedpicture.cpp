// SPDX-License-Identifier: GPL-3.0-or-later
// Frame sequencing of animated pictures: order, delays (clamped as browsers clamp them),
// looping as the file says, stepping, and a damaged frame ending the animation.

#include "animatedpicture.h"
#include "gifwriter.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {

const QVector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

// Frame i is the whole 8 x 6 screen in palette colour i % 4, shown for delaysCs[i].
QByteArray gifOfDelays(const QVector<int>& delaysCs, std::optional<int> loops)
{
    std::vector<GifFrame> frames;
    for (int i = 0; i < delaysCs.size(); ++i)
        frames.push_back(solidGifFrame(QRect(0, 0, 8, 6), i % 4, delaysCs[i]));
    return makeGif(QSize(8, 6), kPalette, frames, loops);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

QRgb colourOf(const AnimatedPicture& a) { return a.frame().pixel(3, 3) & 0xFFFFFF; }

}  // namespace

class TestAnimatedPicture : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Each frame comes in file order with its own delay; under 20 ms it becomes 20.
    void framesComeInOrderWithTheirDelays_data()
    {
        QTest::addColumn<QVector<int>>("delaysCs");
        QTest::addColumn<QVector<int>>("shownMs");
        QTest::newRow("50/100/0") << QVector<int>{5, 10, 0} << QVector<int>{50, 100, 20};
        QTest::newRow("10 and 20 ms clamp, 30 does not") << QVector<int>{1, 2, 3} << QVector<int>{20, 20, 30};
        QTest::newRow("long delays kept") << QVector<int>{100, 250} << QVector<int>{1000, 2500};
    }
    void framesComeInOrderWithTheirDelays()
    {
        QFETCH(QVector<int>, delaysCs);
        QFETCH(QVector<int>, shownMs);
        const QString path = writeFile(dir, QStringLiteral("order.gif"), gifOfDelays(delaysCs, std::nullopt));
        QVERIFY(AnimatedPicture::isAnimation(path));
        AnimatedPicture a(path);
        QVERIFY(a.isValid());
        QCOMPARE(a.frameCount(), int(delaysCs.size()));
        for (int i = 0; i < shownMs.size(); ++i) {
            if (i > 0)
                QVERIFY(a.advance());
            QCOMPARE(a.frameNumber(), i + 1);
            QCOMPARE(a.delayMs(), shownMs[i]);
            QCOMPARE(colourOf(a), kPalette[i % 4] & 0xFFFFFF);
        }
        QVERIFY(!a.advance());  // no loop extension: one pass
        QVERIFY(a.ended());
        QVERIFY(!a.damaged());
        QCOMPARE(a.frameNumber(), int(shownMs.size()));  // the last frame stays on view
    }

    // The NETSCAPE count is the number of passes after the first; 0 loops for ever.
    void loopsAsTheFileSays_data()
    {
        QTest::addColumn<int>("loops");  // -1: no extension
        QTest::addColumn<int>("framesShown");  // -1: still playing after many passes
        QTest::newRow("no extension: once") << -1 << 3;
        QTest::newRow("loop count 2: three passes") << 2 << 9;
        QTest::newRow("loop count 0: for ever") << 0 << -1;
    }
    void loopsAsTheFileSays()
    {
        QFETCH(int, loops);
        QFETCH(int, framesShown);
        const QString path = writeFile(dir, QStringLiteral("loops.gif"),
                                       gifOfDelays({5, 5, 5}, loops < 0 ? std::nullopt : std::optional<int>(loops)));
        AnimatedPicture a(path);
        QVERIFY(a.isValid());
        int shown = 1;
        QVector<int> numbers{a.frameNumber()};
        while (shown < 100 && a.advance()) {
            ++shown;
            numbers << a.frameNumber();
            QCOMPARE(colourOf(a), kPalette[(a.frameNumber() - 1) % 4] & 0xFFFFFF);
        }
        QCOMPARE(shown, framesShown < 0 ? 100 : framesShown);
        QCOMPARE(numbers.mid(0, 5), (QVector<int>{1, 2, 3, 1, 2}.mid(0, std::min(5, shown))));
        QVERIFY(!a.damaged());
    }

    // Stepping goes one frame on and stops at the last, whatever the loop count; rewinding
    // starts a new play from frame 1.
    void stepsStopAtTheLastFrame()
    {
        const QString path = writeFile(dir, QStringLiteral("step.gif"), gifOfDelays({5, 5, 5}, 0));
        AnimatedPicture a(path);
        QVERIFY(a.step());
        QVERIFY(a.step());
        QCOMPARE(a.frameNumber(), 3);
        QVERIFY(!a.step());
        QCOMPARE(a.frameNumber(), 3);
        QVERIFY(a.rewind());
        QCOMPARE(a.frameNumber(), 1);
        QCOMPARE(colourOf(a), kPalette[0] & 0xFFFFFF);
    }

    // A file cut short ends on its last whole frame, even when it asks to loop for ever.
    void aDamagedFrameEndsOnTheLastGoodOne_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray gif = gifOfDelays({5, 5, 5}, 0);
        // The first two frames are written alike with or without a third after them.
        const qsizetype lastGce = gifOfDelays({5, 5}, 0).size() - 1;
        const qsizetype lastImage = lastGce + 8;  // the last frame's descriptor
        QTest::newRow("in the last frame's codes") << gif.left(gif.size() - 5);
        QTest::newRow("after the last frame's descriptor") << gif.left(lastImage + 10);
        QTest::newRow("in the last frame's descriptor") << gif.left(lastImage + 4);
        QTest::newRow("without the last block terminator") << gif.left(gif.size() - 2);
        QByteArray junk = gif.left(lastGce);
        junk.append("\x07garbage");
        QTest::newRow("garbage where a block belongs") << junk;
    }
    void aDamagedFrameEndsOnTheLastGoodOne()
    {
        QFETCH(QByteArray, bytes);
        const int lastGood = 2;
        const QString path = writeFile(dir, QStringLiteral("cut.gif"), bytes);
        AnimatedPicture a(path);
        QVERIFY(a.isValid());
        int guard = 0;
        while (a.advance() && ++guard < 50) {
        }
        QVERIFY2(guard < 50, "a damaged file played on");
        QVERIFY(a.ended());
        QVERIFY(a.damaged());
        QCOMPARE(a.frameNumber(), lastGood);
        QCOMPARE(colourOf(a), kPalette[lastGood - 1] & 0xFFFFFF);
        // Played again, it ends at the same place.
        QVERIFY(a.rewind());
        QCOMPARE(a.frameNumber(), 1);
        while (a.advance() && ++guard < 100) {
        }
        QVERIFY(a.damaged());
        QCOMPARE(a.frameNumber(), lastGood);
    }

    void stillPicturesAreNoAnimation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("one-frame gif") << gifOfDelays({5}, 0);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("gif header alone") << gifOfDelays({5, 5}, 0).left(13);
        QTest::newRow("not a picture") << QByteArray("GIF89 is not enough");
    }
    void stillPicturesAreNoAnimation()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(dir, QStringLiteral("still.gif"), bytes);
        QVERIFY(!AnimatedPicture::isAnimation(path));
        QVERIFY(!AnimatedPicture(path).isValid());
    }

    // Animated WebP and PNG carry their own delays and play counts; the fixtures are made by
    // ffmpeg where it is installed. ffmpeg's test pattern changes every frame, so each frame
    // must differ from the one before.
    void animatedWebpAndPng_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("encoder");
        QTest::newRow("webp") << QStringLiteral("anim.webp")
                              << QStringList{QStringLiteral("-c:v"), QStringLiteral("libwebp_anim"),
                                             QStringLiteral("-lossless"), QStringLiteral("1"), QStringLiteral("-loop"),
                                             QStringLiteral("2")};
        QTest::newRow("apng") << QStringLiteral("anim.png")
                              << QStringList{QStringLiteral("-plays"), QStringLiteral("2"), QStringLiteral("-f"),
                                             QStringLiteral("apng")};
    }
    void animatedWebpAndPng()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, encoder);
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed: no animated fixture can be made");
        const QString path = dir.filePath(name);
        QProcess p;
        p.start(ffmpeg, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                    QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=s=32x24:d=0.3:r=10")} +
                            encoder + QStringList{path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("this ffmpeg cannot write %1: %2").arg(name, p.readAllStandardError())));
        QVERIFY(AnimatedPicture::isAnimation(path));
        AnimatedPicture a(path);
        QVERIFY(a.isValid());
        QCOMPARE(a.frameCount(), 3);
        QCOMPARE(a.frame().size(), QSize(32, 24));
        QCOMPARE(a.delayMs(), 100);
        QImage before = a.frame();
        int shown = 1;
        while (shown < 100 && a.advance()) {
            ++shown;
            QVERIFY(a.frame() != before);
            QCOMPARE(a.delayMs(), 100);
            before = a.frame();
        }
        QCOMPARE(shown, 6);  // both count plays: 2 plays of 3 frames
        QVERIFY(!a.damaged());
    }

    // A still PNG is no animation; an animated one cut in its last frame's data ends on the
    // frame before.
    void pngStillAndCut()
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed: no animated PNG fixture can be made");
        const QString path = dir.filePath(QStringLiteral("cut.png"));
        QProcess p;
        p.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("testsrc=s=64x48:d=0.3:r=10"), QStringLiteral("-plays"), QStringLiteral("0"),
                         QStringLiteral("-f"), QStringLiteral("apng"), path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            QSKIP("this ffmpeg cannot write animated PNG");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray png = f.readAll();
        f.close();
        const QString still = writeFile(dir, QStringLiteral("still.png"), [] {
            QByteArray out;
            QBuffer b(&out);
            b.open(QIODevice::WriteOnly);
            QImage(8, 8, QImage::Format_RGB32).save(&b, "png");
            return out;
        }());
        QVERIFY(!AnimatedPicture::isAnimation(still));
        // Cut in the middle of the last frame's data chunk: IEND (12 bytes), its CRC and part
        // of its data go.
        const qsizetype lastData = png.lastIndexOf("fdAT");
        QVERIFY(lastData > 0);
        png.truncate(lastData + 4 + (png.size() - 12 - 4 - lastData - 4) / 2);
        const QString cut = writeFile(dir, QStringLiteral("cut2.png"), png);
        AnimatedPicture a(cut);
        QVERIFY(a.isValid());
        int guard = 0;
        while (a.advance() && ++guard < 50) {
        }
        QVERIFY(a.damaged());
        QCOMPARE(a.frameNumber(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAnimatedPicture)
#include "tst_animatedpicture.moc"
