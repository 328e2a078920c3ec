/*
 * Encodes images with Qt's own writers, decodes them with decodePicture and checks kind, physical
 * size, pixels and transparency. Damaged files, or files that claim more pixels than they hold,
 * must each fail with AppError number 481. invalidPictureNumber turns the outcome into a number, 0
 * when decoding succeeds, so a file that wrongly decodes fails the comparison.
 */
#include "apperror.h"
#include "fixtures.h"
#include "formatfixtures.h"
#include "picture.h"

#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {
// Any exception other than AppError propagates out of the helper and fails the test.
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
        // 40 / 96 inch is 1058.3 HIMETRIC and 20 / 96 inch is 529.2, each truncated; back at 96
        // dpi, 1058 gives 39.99 and 529 gives 19.99, which truncate to 39 and 19.
        QCOMPARE(p.himetric(), QSize(1058, 529));  // 40 x 20 pixels at 96 per inch
        QCOMPARE(p.pixelSize(96.0), QSize(39, 19));  // HIMETRIC truncates back, as for BMP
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
        QImage img = solidImage(8, 8, qRgba(200, 0, 0, 255));
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                img.setPixel(x, y, qRgba(0, 0, 0, 0));
        // The right half is fully transparent, so over a green background (6, 6) must show green,
        // while (1, 1) keeps the opaque red 200, that is 0xC80000.
        QImage shown = decodePicture(encodeWithQt(img, format.constData())).render(QSize(8, 8), 0x00FF00);
        QCOMPARE(shown.pixel(1, 1) & 0xFFFFFF, 0xC80000u);
        QCOMPARE(shown.pixel(6, 6) & 0xFFFFFF, 0x00FF00u);
    }

    void damagedFilesAreInvalidPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = encodeWithQt(noiseImage(120, 90), "png");
        QTest::newRow("png cut in its pixel data") << png.left(png.size() / 2);
        QTest::newRow("png signature alone") << png.left(8);
        QByteArray bigPng = png;
        // Offset 16 is the high byte of the big-endian IHDR width, after the 8-byte signature and
        // the chunk's 4-byte length and 4-byte type.
        bigPng[16] = '\x7F';  // IHDR width now near two billion
        QTest::newRow("png claiming two billion columns") << bigPng;

        const QByteArray webp = encodeWithQt(noiseImage(40, 20), "webp");
        // Only the claimed canvas changes; the image data inside still holds 40 x 20.
        QTest::newRow("webp claiming a 16M x 16M canvas") << webpClaimingCanvas(webp, 1 << 24, 1 << 24);
        QTest::newRow("webp claiming a larger canvas than its image") << webpClaimingCanvas(webp, 4000, 3000);
        QTest::newRow("webp cut short") << webp.left(webp.size() / 2);
        QByteArray lossy = encodeWithQt(noiseImage(40, 20), "webp", 75);
        // Quality 75 gives a lossy frame, and the chunk type at offset 12 must be "VP8 " for the
        // byte offsets below to reach the width field.
        QVERIFY(lossy.mid(12, 4) == "VP8 ");
        // Bytes 26 and 27 are the little-endian 14-bit width, after the 20 bytes of RIFF and chunk
        // headers, the 3-byte frame tag and the 3-byte start code.
        lossy[26] = '\xFF';  // frame width 16383 in a frame of 40 x 20
        lossy[27] = '\x3F';
        QTest::newRow("webp frame lying about its width") << lossy;

        const QByteArray tiff = encodeWithQt(noiseImage(120, 90), "tiff");
        QTest::newRow("tiff cut short") << tiff.left(tiff.size() / 2);
        QTest::newRow("tiff header alone") << tiff.left(8);
    }
    void damagedFilesAreInvalidPictures()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(invalidPictureNumber(bytes), 481);
    }
};

QTEST_MAIN(TestRasterPictures)
#include "tst_rasterpictures.moc"
