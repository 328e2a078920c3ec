// The metafile player's object table and the bitmaps inside metafiles: GDI's slot rules, and
// bitmaps decoded no larger than they are drawn.

#include "dib.h"
#include "fixtures.h"
#include "metafixtures.h"
#include "picture.h"

#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {
// Builds WMF and EMF byte streams from small record helpers, decodes them with decodePicture and
// checks single rendered pixels against expected colours. The WMF cases create, select and delete
// objects, so the colour at the picture's centre shows which brush ended up selected under the
// object-table size given to makeWmf. The DIB cases call decodeDibPart directly and compare each
// output pixel with the source pixel at the centre of the cell it stands for. The EMF cases wrap a
// 1-bit, two-colour bitmap in one stretch record and read the left and right of the rendered
// picture.
QList<int> brushParams(QRgb c) { return {0, qRed(c) | (qGreen(c) << 8), qBlue(c), 0}; }
// The colour goes in as two 16-bit parameters built by brushParams: red and green packed into the
// first, blue alone in the second.
QByteArray brush(QRgb c) { return wmfRecord(0x02FC, brushParams(c)); }
QByteArray nullPen() { return wmfRecord(0x02FA, {5, 0, 0, 0, 0}); }
QByteArray select(int slot) { return wmfRecord(0x012D, {slot}); }
QByteArray remove(int slot) { return wmfRecord(0x01F0, {slot}); }
// The rectangle covers the whole 100 x 100 picture, so the centre pixel that wmfObjectTable
// samples always lies inside it.
QByteArray fillAll() { return wmfRecord(0x041B, {100, 100, 0, 0}); }  // bottom, right, top, left

// Left half red, right half blue.
QImage halves(int w, int h)
{
    // Columns below w / 2 stay red; for w = 400, columns 200 to 399 turn blue.
    QImage img = solidImage(w, h, qRgb(255, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    return img;
}

// An EMF of 100 x 100 device pixels with one STRETCHDIBITS of dib (header and palette of
// `header` bytes) from src to dest.
QByteArray stretchEmf(const QByteArray& dib, uint32_t header, QRect src, QRect dest)
{
    // The bitmap header starts 80 bytes into the record and its pixels start `header` bytes after
    // that; the pixel byte count is the DIB size minus the header. A negative destination width,
    // as in the mirrored case, is passed through unchanged as a uint32_t.
    const QByteArray record =
        emfRecord(81, {0, 0, 100, 100, uint32_t(dest.x()), uint32_t(dest.y()), uint32_t(src.x()), uint32_t(src.y()),
                       uint32_t(src.width()), uint32_t(src.height()), 80, header, 80 + header,
                       uint32_t(dib.size()) - header, 0, 0xCC0020, uint32_t(dest.width()), uint32_t(dest.height())},
                  dib);
    return makeEmfOf(record, 1000, 1000);
}
const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255);
}  // namespace

class TestMetafile : public QObject {
    Q_OBJECT
private slots:
    void wmfObjectTable_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("objects");
        QTest::addColumn<QRgb>("shown");
        // The palette takes slot 0, so the red brush lands in slot 1 and the pen in slot 2, which
        // is what the two selects name.
        QTest::newRow("a palette takes a slot")
            << wmfRecord(0x00F7, {0x0300, 0}) + brush(kRed) + select(1) + nullPen() + select(2) + fillAll() << 3 << kRed;
        // Green takes 0 and blue 1; deleting 0 frees it, so red goes to 0 rather than 2, and
        // select(0) picks red.
        QTest::newRow("the lowest freed slot is taken first")
            << brush(kGreen) + brush(kBlue) + remove(0) + brush(kRed) + nullPen() + select(0) + select(2) + fillAll()
            << 3 << kRed;
        // With a table of 2, red fills slot 0 and the pen slot 1, so green gets no slot and
        // select(2) finds nothing; the fill stays red.
        QTest::newRow("no object past the header's table")
            << brush(kRed) + nullPen() + brush(kGreen) + select(0) + select(1) + select(2) + fillAll() << 2 << kRed;
        // Green is never selected, and after slot 0 is deleted select(0) must change nothing, so
        // the fill uses the starting brush, which renders white.
        QTest::newRow("a deleted object is not selected")
            << brush(kGreen) + nullPen() + select(1) + remove(0) + select(0) + fillAll() << 2 << kWhite;
    }
    void wmfObjectTable()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, objects);
        QFETCH(QRgb, shown);
        Picture p = decodePicture(makeWmf(records, 100, 100, objects));
        // The 100 x 100 picture is drawn at 50 x 50 on grey, so (25, 25) is its centre; the alpha
        // byte is masked off before comparing.
        QImage out = p.render(QSize(50, 50), 0x808080);
        QCOMPARE(out.pixel(25, 25) & 0xFFFFFF, shown & 0xFFFFFF);
    }

    void dibPartTakesTheCentreOfEachCell_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("form");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QSize>("size");
        QTest::newRow("24-bit whole") << 24 << int(DibForm::Info) << QRect(0, 0, 17, 11) << QSize(17, 11);
        QTest::newRow("24-bit part halved") << 24 << int(DibForm::Info) << QRect(3, 2, 10, 8) << QSize(5, 4);
        QTest::newRow("8-bit top-down part") << 8 << int(DibForm::TopDown) << QRect(1, 1, 15, 9) << QSize(4, 3);
        QTest::newRow("4-bit part") << 4 << int(DibForm::Info) << QRect(5, 0, 12, 11) << QSize(7, 11);
        QTest::newRow("rle8 part") << 8 << int(DibForm::Rle) << QRect(2, 3, 13, 7) << QSize(6, 5);
        QTest::newRow("rle4 whole reduced") << 4 << int(DibForm::Rle) << QRect(0, 0, 17, 11) << QSize(3, 2);
    }
    void dibPartTakesTheCentreOfEachCell()
    {
        QFETCH(int, depth);
        QFETCH(int, form);
        QFETCH(QRect, region);
        QFETCH(QSize, size);
        const QImage source = patternImage(17, 11);
        const QByteArray dib = makeDib(source, depth, DibForm(form));
        // The result is tested for emptiness, which is how a refused region or size shows up.
        auto part = decodeDibPart(ByteView(dib.constData(), size_t(dib.size())), std::nullopt, region, size);
        QVERIFY(part);
        QCOMPARE(part->size(), size);
        for (int j = 0; j < size.height(); ++j)
            for (int i = 0; i < size.width(); ++i) {
                // Samples the centre of cell i, truncating: for region (3, 2, 10, 8) at size (5,
                // 4), i = 0 gives x = 3 + 10 / 10 = 4, i = 4 gives 3 + 90 / 10 = 12, and j = 0
                // gives y = 2 + 8 / 8 = 3.
                const int x = region.x() + (2 * i + 1) * region.width() / (2 * size.width());
                const int y = region.y() + (2 * j + 1) * region.height() / (2 * size.height());
                QCOMPARE(part->pixel(i, j) & 0xFFFFFF, source.pixel(x, y) & 0xFFFFFF);
            }
    }

    void dibPartRefusesWhatIsNotInside()
    {
        const QByteArray dib = makeDib(patternImage(8, 8), 24);
        const ByteView v(dib.constData(), size_t(dib.size()));
        QVERIFY(!decodeDibPart(v, std::nullopt, QRect(4, 4, 5, 4), QSize(2, 2)));  // past the right edge
        // A part is only ever shrunk: 5 output columns from a 4-column region are refused.
        QVERIFY(!decodeDibPart(v, std::nullopt, QRect(0, 0, 4, 4), QSize(5, 4)));  // larger than the part
        // A zero output width is refused as well.
        QVERIFY(!decodeDibPart(v, std::nullopt, QRect(0, 0, 4, 4), QSize(0, 4)));
    }

    void stretchedBitmapsShowTheirPart_data()
    {
        QTest::addColumn<QRect>("src");
        QTest::addColumn<QRect>("dest");
        QTest::addColumn<QRgb>("left");
        QTest::addColumn<QRgb>("right");
        // All 400 columns squeeze into 100, so x = 10 reads source column 40 (red) and x = 90
        // reads column 360 (blue).
        QTest::newRow("whole") << QRect(0, 0, 400, 300) << QRect(0, 0, 100, 100) << kRed << kBlue;
        QTest::newRow("right half") << QRect(200, 0, 200, 300) << QRect(0, 0, 100, 100) << kBlue << kBlue;
        // A destination starting at x = 100 with width -100 flips the picture, swapping the two
        // halves.
        QTest::newRow("mirrored") << QRect(0, 0, 400, 300) << QRect(100, 0, -100, 100) << kBlue << kRed;
        // 800 source columns over 100 pixels put the bitmap's 400 columns in the left 50; x = 90
        // maps to column 720, outside the bitmap, and shows the grey background.
        QTest::newRow("past the bitmap") << QRect(0, 0, 800, 300) << QRect(0, 0, 100, 100) << kRed << qRgb(128, 128, 128);
    }
    void stretchedBitmapsShowTheirPart()
    {
        QFETCH(QRect, src);
        QFETCH(QRect, dest);
        QFETCH(QRgb, left);
        QFETCH(QRgb, right);
        // A 400 x 300 bitmap of 1 bit drawn into 100 x 100 pixels.
        const QByteArray dib = makeDib(halves(400, 300), 1);
        // 40 + 8 is a 40-byte header plus two 4-byte palette entries, the palette of a 1-bit
        // bitmap.
        Picture p = decodePicture(stretchEmf(dib, 40 + 8, src, dest));
        QImage out = p.render(QSize(100, 100), 0x808080);
        QCOMPARE(out.pixel(10, 50) & 0xFFFFFF, left & 0xFFFFFF);
        QCOMPARE(out.pixel(90, 50) & 0xFFFFFF, right & 0xFFFFFF);
    }
};

QTEST_MAIN(TestMetafile)
#include "tst_metafile.moc"
