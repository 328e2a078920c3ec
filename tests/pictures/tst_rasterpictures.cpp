// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "faults.h"
#include "fixtures.h"
#include "formatfixtures.h"
#include "picture.h"
#include "rasterpictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {
// Decodes with a 64 × 64 preview size and returns the number of the AppError raised, or 0 when
// decoding succeeds, so a damaged file that decodes fails the comparison with 481.
int invalidPictureNumber(const QByteArray& bytes)
{
    try {
        decodePicture(bytes, QSize(64, 64));
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}
}  // namespace

class TestRasterPictures : public QObject {
    Q_OBJECT
private slots:
    // Lossless encodings only, so every pixel must match exactly.
    void eachFormatIsABitmapWithItsPixels_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("webp (lossless)") << QByteArray("webp");
        QTest::newRow("tiff") << QByteArray("tiff");
    }
    void eachFormatIsABitmapWithItsPixels()
    {
        QFETCH(QByteArray, format);
        const QImage img = patternImage(40, 20);
        Picture p = decodePicture(encodeWithQt(img, format.constData()));
        QCOMPARE(p.kind(), PictureKind::Bitmap);
        QCOMPARE(p.himetric(), QSize(1058, 529));  // 40 x 20 pixels at 96 per inch
        // 1058 × 96 / 2540 = 39.99 and 529 × 96 / 2540 = 19.99, each rounded back to the pixel
        // count.
        QCOMPARE(p.pixelSize(96.0), QSize(40, 20));  // the HIMETRIC round trip gives the pixels back
        QCOMPARE(p.bitmap().size(), img.size());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                QCOMPARE(p.bitmap().pixel(x, y) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF);
    }

    void transparentPixelsShowTheBackground_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("webp") << QByteArray("webp");
        QTest::newRow("tiff") << QByteArray("tiff");
    }
    void transparentPixelsShowTheBackground()
    {
        QFETCH(QByteArray, format);
        // Opaque red of 200 (0xC8) on the left half and fully clear on the right half, rendered
        // over green: an opaque pixel keeps its colour, a clear one shows the background.
        QImage img = solidImage(8, 8, qRgba(200, 0, 0, 255));
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                img.setPixel(x, y, qRgba(0, 0, 0, 0));
        QImage shown = decodePicture(encodeWithQt(img, format.constData())).render(QSize(8, 8), 0x00FF00);
        QCOMPARE(shown.pixel(1, 1) & 0xFFFFFF, 0xC80000u);
        QCOMPARE(shown.pixel(6, 6) & 0xFFFFFF, 0x00FF00u);
    }

    // A progressive JPEG makes the decoder hold every coefficient at full size: a few bytes
    // declaring 8192 x 8192 with full-size colour took 400 MB and more before a pixel was
    // known to be there. Such a file is refused; a modest progressive one still decodes. The
    // decoding runs in a child, whose peak memory the parent reads.
    void progressiveJpegsAreHeldToTheirCoefficients()
    {
        QImageWriter writer;
        QByteArray small;
        {
            QBuffer buffer(&small);
            buffer.open(QIODevice::WriteOnly);
            writer.setDevice(&buffer);
            writer.setFormat("jpeg");
            writer.setProgressiveScanWrite(true);
            QVERIFY(writer.write(solidImage(64, 48, qRgb(0, 200, 0))));
        }
        const ByteView view(small.constData(), size_t(small.size()));
        // FF C2 starts a progressive frame header: two bytes of length, one of precision, then
        // big-endian height at +5 and width at +7, the component count at +9 and, from +10, three
        // bytes per component, the second holding its sampling factors.
        const qsizetype sof = small.indexOf("\xFF\xC2");
        QVERIFY(sof > 0);
        QVERIFY(jpegCoefficientBytes(view).value() > 0);
        QCOMPARE(decodePicture(small).bitmap().size(), QSize(64, 48));

        // The same file declaring 8192 x 8192, every component at full size.
        QByteArray huge = small;
        // 0x2000 is 8192, written as both height and width.
        huge[sof + 5] = char(0x20);
        huge[sof + 6] = 0;
        huge[sof + 7] = char(0x20);
        huge[sof + 8] = 0;
        // 0x11 gives each component horizontal and vertical sampling of 1, so every component is
        // kept at full size.
        for (int c = 0; c < uchar(huge[sof + 9]); ++c)
            huge[sof + 11 + 3 * c] = 0x11;
        // Three components of 8192 × 8192 coefficients at two bytes each: 402,653,184 bytes.
        QCOMPARE(jpegCoefficientBytes(ByteView(huge.constData(), size_t(huge.size()))).value(),
                 int64_t(3) * 8192 * 8192 * 2);
        // Exit code 0 means refused as an invalid picture, 2 that it decoded, 3 any other error;
        // the child's peak memory comes back in peakMb.
        const ChildOutcome run = runInChild([&] {
            try {
                decodePicture(huge, QSize(64, 64));
                return 2;
            } catch (const AppError& e) {
                return e.number() == err::InvalidPicture ? 0 : 3;
            }
        });
        QCOMPARE(run.exitCode, 0);
        const long peakMb = run.peakMb;
        QVERIFY2(peakMb < 250, qPrintable(QStringLiteral("%1 MB at the peak").arg(peakMb)));
    }

    void damagedFilesAreInvalidPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = encodeWithQt(noiseImage(120, 90), "png");
        QTest::newRow("png cut in its pixel data") << png.left(png.size() / 2);
        QTest::newRow("png signature alone") << png.left(8);
        QByteArray bigPng = png;
        bigPng[16] = '\x7F';  // IHDR width now near two billion
        QTest::newRow("png claiming two billion columns") << bigPng;

        const QByteArray webp = encodeWithQt(noiseImage(40, 20), "webp");
        QTest::newRow("webp claiming a 16M x 16M canvas") << webpClaimingCanvas(webp, 1 << 24, 1 << 24);
        QTest::newRow("webp claiming a larger canvas than its image") << webpClaimingCanvas(webp, 4000, 3000);
        QTest::newRow("webp cut short") << webp.left(webp.size() / 2);
        // Quality 75 makes a lossy VP8 chunk at bytes 12–15; its frame width is a little-endian
        // 14-bit field at bytes 26–27.
        QByteArray lossy = encodeWithQt(noiseImage(40, 20), "webp", 75);
        QVERIFY(lossy.mid(12, 4) == "VP8 ");
        lossy[26] = '\xFF';  // frame width 16383 in a frame of 40 x 20
        lossy[27] = '\x3F';
        QTest::newRow("webp frame lying about its width") << lossy;

        // Every TIFF row is cut, either in half or to the eight-byte header.
        const QByteArray tiff = encodeWithQt(noiseImage(120, 90), "tiff");
        QTest::newRow("tiff cut short") << tiff.left(tiff.size() / 2);
        QTest::newRow("tiff header alone") << tiff.left(8);
    }
    void damagedFilesAreInvalidPictures()
    {
        QFETCH(QByteArray, bytes);
        // Each damaged row must raise 481: decoding, or raising any other number, fails.
        QCOMPARE(invalidPictureNumber(bytes), 481);
    }
};

QTEST_MAIN(TestRasterPictures)
#include "tst_rasterpictures.moc"
