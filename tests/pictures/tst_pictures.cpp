// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "fixtures.h"
#include "metafixtures.h"
#include "picture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {
// True when both images are the same size and each pixel's red, green and blue differ by at most
// tolerance; alpha is never compared, so a decoder that adds or drops transparency still passes.
bool sameOpaquePixels(const QImage& a, const QImage& b, int tolerance = 0)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                return false;
        }
    return true;
}

// Writes img into a byte array in the named format at quality 100, the highest Qt takes; the
// result of save is not checked, so a format Qt cannot write leaves the array as the buffer holds
// it.
QByteArray encodeWithQt(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format, 100);
    return out;
}
}  // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    // One row per bit depth and header form; tolerance is the largest per-channel difference
    // allowed, 8 for the 16-bit rows, whose 5 or 6 bits per channel drop the low bits of each
    // 8-bit value.
    void bmpEveryDepthAndForm_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("1-bit") << 1 << int(DibForm::Info) << 0;
        QTest::newRow("4-bit") << 4 << int(DibForm::Info) << 0;
        QTest::newRow("8-bit") << 8 << int(DibForm::Info) << 0;
        QTest::newRow("16-bit 555") << 16 << int(DibForm::Info) << 8;
        QTest::newRow("16-bit 565 bit fields") << 16 << int(DibForm::Bitfields565) << 8;
        QTest::newRow("24-bit") << 24 << int(DibForm::Info) << 0;
        QTest::newRow("32-bit") << 32 << int(DibForm::Info) << 0;
        QTest::newRow("24-bit top-down") << 24 << int(DibForm::TopDown) << 0;
        QTest::newRow("8-bit core header") << 8 << int(DibForm::Core) << 0;
        QTest::newRow("24-bit core header") << 24 << int(DibForm::Core) << 0;
        QTest::newRow("RLE8") << 8 << int(DibForm::Rle) << 0;
        QTest::newRow("RLE4") << 4 << int(DibForm::Rle) << 0;
    }
    void bmpEveryDepthAndForm()
    {
        QFETCH(int, depth);
        QFETCH(int, form);
        QFETCH(int, tolerance);
        QImage img = patternImage(13, 7);  // odd width: row padding matters
        // A 1-bit bitmap holds two colours, so the pattern becomes black with white only at (0, 0)
        // and (12, 6), opposite corners where a reversed row order or a wrong row stride would
        // show.
        if (depth == 1) {
            img.fill(qRgb(0, 0, 0));
            img.setPixel(0, 0, qRgb(255, 255, 255));
            img.setPixel(12, 6, qRgb(255, 255, 255));
        }
        // The form is carried through the table as an int and cast back to DibForm for makeBmp.
        Picture p = decodePicture(makeBmp(img, depth, DibForm(form)));
        QCOMPARE(p.kind(), PictureKind::Bitmap);
        QVERIFY(sameOpaquePixels(p.bitmap(), img, tolerance));
    }

    // Expected sizes are pixels at 96 per inch in hundredths of a millimetre, rounded: 64 pixels
    // is 64 / 96 × 2540 = 1693.3, so 1693, and 32 gives 846.7, so 847. The placeable row's 254 ×
    // 127 equals 100 × 50 at 1000 units per inch; the EMF row expects its frame unchanged.
    void sizesInHimetric_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("himetric");
        QTest::newRow("64 x 32 bitmap") << makeBmp(patternImage(64, 32), 24) << int(PictureKind::Bitmap)
                                        << QSize(1693, 847);
        QTest::newRow("gif is a bitmap") << makeGif(patternImage(20, 10)) << int(PictureKind::Bitmap)
                                         << QSize(529, 265);
        QTest::newRow("jpeg is a bitmap") << encodeWithQt(patternImage(96, 48), "jpeg") << int(PictureKind::Bitmap)
                                          << QSize(2540, 1270);
        QTest::newRow("icon of 32") << makeIco({icoImage(patternImage(32, 32), 8)}) << int(PictureKind::Icon)
                                    << QSize(847, 847);
        QTest::newRow("cursor is an icon") << makeIco({icoImage(patternImage(32, 32), 4)}, true)
                                           << int(PictureKind::Icon) << QSize(847, 847);
        QTest::newRow("placeable wmf") << makePlaceableWmf(100, 50, 1000, qRgb(255, 0, 0))
                                       << int(PictureKind::Metafile) << QSize(254, 127);
        QTest::newRow("plain wmf at 96 dpi") << makePlainWmf(96, 48, qRgb(255, 0, 0)) << int(PictureKind::Metafile)
                                             << QSize(2540, 1270);
        QTest::newRow("emf frame") << makeEmf(5080, 2540, qRgb(0, 0, 255)) << int(PictureKind::Metafile)
                                   << QSize(5080, 2540);
    }
    void sizesInHimetric()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QSize, himetric);
        Picture p = decodePicture(bytes);
        // Compared as int because the table column holds the kind as an int.
        QCOMPARE(int(p.kind()), kind);
        QCOMPARE(p.himetric(), himetric);
    }

    void metafilesPlayTheirRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRgb>("fill");
        QTest::newRow("placeable wmf") << makePlaceableWmf(100, 50, 1000, qRgb(255, 0, 0)) << qRgb(255, 0, 0);
        QTest::newRow("plain wmf") << makePlainWmf(60, 30, qRgb(0, 160, 0)) << qRgb(0, 160, 0);
        QTest::newRow("emf") << makeEmf(5080, 2540, qRgb(0, 0, 255)) << qRgb(0, 0, 255);
    }
    void metafilesPlayTheirRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QRgb, fill);
        Picture p = decodePicture(bytes);
        // Renders the metafile into 200 × 100 over white; masking with 0xFFFFFF below compares
        // colour without alpha.
        QImage shown = p.render(QSize(200, 100), 0xFFFFFF);
        // The rectangle covers the frame: the middle and points near the corners take its colour.
        for (QPoint at : {QPoint(100, 50), QPoint(5, 5), QPoint(194, 94)})
            QCOMPARE(shown.pixel(at) & 0xFFFFFF, fill & 0xFFFFFF);
    }

    void gifPixelsExact()
    {
        // GIF keeps the pattern's pixels exactly, so no tolerance is passed.
        Picture p = decodePicture(makeGif(patternImage(30, 20)));
        QVERIFY(sameOpaquePixels(p.bitmap(), patternImage(30, 20)));
    }

    void jpegDecodesReducedForPreviewKeepingItsSize()
    {
        QImage big = patternImage(1600, 1200);
        Picture full = decodePicture(encodeWithQt(big, "jpeg"));
        // The size argument asks for a decode reduced but no smaller than 300 × 300; the bitmap
        // shrinks while himetric still reports the full 1600 × 1200.
        Picture reduced = decodePicture(encodeWithQt(big, "jpeg"), QSize(300, 300));
        QCOMPARE(full.bitmap().size(), QSize(1600, 1200));
        QVERIFY(reduced.bitmap().width() < 1600);
        QVERIFY(reduced.bitmap().width() >= 300 && reduced.bitmap().height() >= 300);
        QCOMPARE(reduced.himetric(), full.himetric());
    }

    // Bytes that are no picture (text, nothing, a six-byte start with a BMP mark, a four-byte
    // start with an executable's mark) each raise 481; a missing path raises 53, and an empty file
    // raises an AppError whose number is not checked.
    void notAPictureIs481()
    {
        for (const QByteArray& bytes : {QByteArray("plain text, not a picture\n"), QByteArray(),
                                        QByteArray("BM\x10\0\0\0", 6), QByteArray("MZ\0\0", 4)}) {
            try {
                decodePicture(bytes);
                // QFAIL returns from the test, so reaching it means the bytes were accepted.
                QFAIL("no error");
            } catch (const AppError& e) {
                QCOMPARE(e.number(), 481);
            }
        }
        QTemporaryDir dir;
        try {
            loadPicture(dir.filePath("missing.bmp"));
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), 53);
        }
        QFile empty(dir.filePath("empty.bmp"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY_THROWS_EXCEPTION(AppError, loadPicture(dir.filePath("empty.bmp")));
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
