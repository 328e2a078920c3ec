// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile player's object table, the bitmaps inside metafiles and clipping: GDI's slot
// rules, bitmaps decoded no larger than they are drawn, clip records at a flat cost.

#include "dib.h"
#include "fixtures.h"
#include "metafixtures.h"
#include "picture.h"

#include <QtTest>
#include <ctime>

using namespace fern;
using namespace fern::test;

namespace {
QList<int> brushParams(QRgb c) { return {0, qRed(c) | (qGreen(c) << 8), qBlue(c), 0}; }
QByteArray brush(QRgb c) { return wmfRecord(0x02FC, brushParams(c)); }
QByteArray nullPen() { return wmfRecord(0x02FA, {5, 0, 0, 0, 0}); }
QByteArray select(int slot) { return wmfRecord(0x012D, {slot}); }
QByteArray remove(int slot) { return wmfRecord(0x01F0, {slot}); }
QByteArray fillAll() { return wmfRecord(0x041B, {100, 100, 0, 0}); }  // bottom, right, top, left

// Left half red, right half blue.
QImage halves(int w, int h)
{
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
        QTest::newRow("a palette takes a slot")
            << wmfRecord(0x00F7, {0x0300, 0}) + brush(kRed) + select(1) + nullPen() + select(2) + fillAll() << 3 << kRed;
        QTest::newRow("the lowest freed slot is taken first")
            << brush(kGreen) + brush(kBlue) + remove(0) + brush(kRed) + nullPen() + select(0) + select(2) + fillAll()
            << 3 << kRed;
        QTest::newRow("no object past the header's table")
            << brush(kRed) + nullPen() + brush(kGreen) + select(0) + select(1) + select(2) + fillAll() << 2 << kRed;
        QTest::newRow("a deleted object is not selected")
            << brush(kGreen) + nullPen() + select(1) + remove(0) + select(0) + fillAll() << 2 << kWhite;
    }
    void wmfObjectTable()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, objects);
        QFETCH(QRgb, shown);
        Picture p = decodePicture(makeWmf(records, 100, 100, objects));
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
        auto part = decodeDibPart(ByteView(dib.constData(), size_t(dib.size())), std::nullopt, region, size);
        QVERIFY(part);
        QCOMPARE(part->size(), size);
        for (int j = 0; j < size.height(); ++j)
            for (int i = 0; i < size.width(); ++i) {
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
        QVERIFY(!decodeDibPart(v, std::nullopt, QRect(0, 0, 4, 4), QSize(5, 4)));  // larger than the part
        QVERIFY(!decodeDibPart(v, std::nullopt, QRect(0, 0, 4, 4), QSize(0, 4)));
    }

    void stretchedBitmapsShowTheirPart_data()
    {
        QTest::addColumn<QRect>("src");
        QTest::addColumn<QRect>("dest");
        QTest::addColumn<QRgb>("left");
        QTest::addColumn<QRgb>("right");
        QTest::newRow("whole") << QRect(0, 0, 400, 300) << QRect(0, 0, 100, 100) << kRed << kBlue;
        QTest::newRow("right half") << QRect(200, 0, 200, 300) << QRect(0, 0, 100, 100) << kBlue << kBlue;
        QTest::newRow("mirrored") << QRect(0, 0, 400, 300) << QRect(100, 0, -100, 100) << kBlue << kRed;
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
        Picture p = decodePicture(stretchEmf(dib, 40 + 8, src, dest));
        QImage out = p.render(QSize(100, 100), 0x808080);
        QCOMPARE(out.pixel(10, 50) & 0xFFFFFF, left & 0xFFFFFF);
        QCOMPARE(out.pixel(90, 50) & 0xFFFFFF, right & 0xFFFFFF);
    }
    // GDI's clip records in WMF: the rectangles a fill is held to, kept across drawings and
    // dropped again by RESTOREDC.
    void clipRecordsShapeWhatIsFilled_data()
    {
        QTest::addColumn<QByteArray>("clip");
        QTest::addColumn<QRgb>("centre");  // at (50, 50)
        QTest::addColumn<QRgb>("corner");  // at (10, 10)
        const QByteArray inner = wmfRecord(0x0416, {75, 75, 25, 25});   // INTERSECTCLIPRECT
        const QByteArray hole = wmfRecord(0x0415, {75, 75, 25, 25});    // EXCLUDECLIPRECT
        const QByteArray small = wmfRecord(0x0415, {55, 55, 45, 45});
        QTest::newRow("none") << QByteArray() << kRed << kRed;
        QTest::newRow("intersect") << inner << kRed << kWhite;
        QTest::newRow("exclude") << hole << kWhite << kRed;
        QTest::newRow("intersect, then exclude within") << inner + small << kWhite << kWhite;
        QTest::newRow("clip dropped by RESTOREDC")
            << wmfRecord(0x001E, {}) + inner + hole + wmfRecord(0x0127, {0xFFFF}) << kRed << kRed;
    }
    void clipRecordsShapeWhatIsFilled()
    {
        QFETCH(QByteArray, clip);
        QFETCH(QRgb, centre);
        QFETCH(QRgb, corner);
        const QByteArray wmf = makeWmf(brush(kRed) + select(0) + nullPen() + select(1) + clip + fillAll(), 100, 100, 2);
        const QImage out = decodePicture(wmf).render(QSize(100, 100), kWhite);
        QCOMPARE(out.pixel(50, 50) & 0xFFFFFF, centre & 0xFFFFFF);
        QCOMPARE(out.pixel(10, 10) & 0xFFFFFF, corner & 0xFFFFFF);
        if (clip == wmfRecord(0x0416, {75, 75, 25, 25}) + wmfRecord(0x0415, {55, 55, 45, 45}))
            QCOMPARE(out.pixel(30, 30) & 0xFFFFFF, kRed & 0xFFFFFF);  // the ring between
    }

    // Each clip record once cost a path operation on a clip that grew with every record:
    // 2,000 of them in a 28 KB file took a minute. Their cost is now flat, and a clip of more
    // pieces than any drawing needs is held to its outline. CPU time bounds the run, as a
    // hang would exceed it many times over, whatever else the machine is doing.
    void thousandsOfClipRecordsCostLittle_data()
    {
        QTest::addColumn<int>("holes");    // distinct 1 x 1 holes, in a grid of every other cell
        QTest::addColumn<int>("records");  // the holes repeated to this many records
        QTest::addColumn<bool>("holesShow");
        QTest::newRow("500 holes in 2,000 records") << 500 << 2000 << true;
        QTest::newRow("2,500 holes") << 2500 << 2500 << false;
        QTest::newRow("20,000 records") << 400 << 20000 << true;
    }
    void thousandsOfClipRecordsCostLittle()
    {
        QFETCH(int, holes);
        QFETCH(int, records);
        QFETCH(bool, holesShow);
        auto cell = [](int i) { return QPoint((i % 50) * 2, (i / 50) * 2); };
        QByteArray clip;
        for (int r = 0; r < records; ++r) {
            const QPoint p = cell(r % holes);
            clip += wmfRecord(0x0415, {p.y() + 1, p.x() + 1, p.y(), p.x()});
        }
        const QByteArray wmf = makeWmf(brush(kRed) + select(0) + nullPen() + select(1) + clip + fillAll(), 100, 100, 2);
        timespec before{}, after{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
        const QImage out = decodePicture(wmf).render(QSize(100, 100), kWhite);
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
        const double seconds = double(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
        QVERIFY2(seconds < 20, qPrintable(QStringLiteral("%1 s of CPU").arg(seconds)));
        QCOMPARE(out.pixel(1, 1) & 0xFFFFFF, kRed & 0xFFFFFF);  // between the holes
        if (holesShow) {
            QCOMPARE(out.pixel(cell(holes - 1)) & 0xFFFFFF, kWhite & 0xFFFFFF);
            QCOMPARE(out.pixel(cell(0)) & 0xFFFFFF, kWhite & 0xFFFFFF);
        }
    }
    // Fills whose edges cross each other on every row: smooth edges cost the rasterizer without
    // bound there (a 3 KB file took a minute and more), so such shapes get hard edges, and one
    // budget of rasterizer work holds the whole playing. CPU time bounds each run.
    void fillsOfCrossingEdgesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("box");        // logical units the picture spans
        QTest::addColumn<bool>("redShows");  // some of the fill is in view
        // One POLYPOLYGON of `polys` polygons of `points` pseudo-random points within +-range.
        auto polyPolygon = [](int polys, int points, int range) {
            QList<int> p{polys};
            for (int i = 0; i < polys; ++i)
                p << points;
            uint32_t seed = 12345;
            for (int i = 0; i < 2 * polys * points; ++i) {
                seed = seed * 1103515245u + 12345u;
                p << ((int((seed >> 8) % uint32_t(2 * range)) - range) & 0xFFFF);
            }
            return wmfRecord(0x0538, p);
        };
        const QByteArray red = brush(kRed) + select(0);
        QTest::newRow("crossing polygons") << red + polyPolygon(4, 200, 100) << 100 << true;
        QTest::newRow("crossing polygons far outside") << red + polyPolygon(4, 200, 32000) << 100 << true;
        QTest::newRow("hatched, on a one-unit picture")
            << wmfRecord(0x02FC, {2, 255, 0, 3}) + select(0) + polyPolygon(1, 800, 32000) << 1 << false;
        QTest::newRow("wide pen") << red + wmfRecord(0x02FA, {0, 30000, 0, 0, 0}) + select(1) + polyPolygon(1, 800, 32000)
                                  << 1 << false;
        // A thousand zigzags, each crossing every row 34 times.
        QList<int> zigzag{34};
        for (int i = 0; i < 17; ++i)
            zigzag << i * 6 << 0 << i * 6 + 3 << 100;
        QByteArray many = red;
        for (int i = 0; i < 1000; ++i)
            many += wmfRecord(0x0324, zigzag);
        QTest::newRow("a thousand zigzags") << many << 100 << true;
    }
    void fillsOfCrossingEdgesAreBounded()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, box);
        QFETCH(bool, redShows);
        const Picture picture = decodePicture(makeWmf(records, box, box, 4));
        for (const QSize size : {QSize(100, 100), QSize(800, 800)}) {
            timespec before{}, after{};
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
            const QImage out = picture.render(size, kWhite);
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
            const double seconds = double(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
            QVERIFY2(seconds < 20, qPrintable(QStringLiteral("%1 s of CPU at %2 pixels").arg(seconds).arg(size.width())));
            QCOMPARE(out.size(), size);
            if (redShows) {
                bool red = false;
                for (int y = 0; y < out.height() && !red; y += 3)
                    for (int x = 0; x < out.width() && !red; ++x)
                        red = (out.pixel(x, y) & 0xFFFFFF) == (kRed & 0xFFFFFF);
                QVERIFY(red);
            }
        }
    }
};

QTEST_MAIN(TestMetafile)
#include "tst_metafile.moc"
