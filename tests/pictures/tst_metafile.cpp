// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile player's object table, the bitmaps inside metafiles, clipping and the drawing
// state: GDI's slot rules, bitmaps decoded no larger than they are drawn, clip records at a
// flat cost, the modes, styles and alignments an EMF sets as GDI draws them.

#include "dib.h"
#include "fixtures.h"
#include "metafixtures.h"
#include "picture.h"

#include <QtTest>
#include <cstring>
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
const QRgb kBlack = qRgb(0, 0, 0);

uint32_t colorRef(QRgb c) { return uint32_t(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16); }
uint32_t floatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}
// An XFORM: m11, m12, m21, m22, dx, dy.
QList<uint32_t> xform(float m11, float m22, float dx, float dy)
{
    return {floatBits(m11), 0, 0, floatBits(m22), floatBits(dx), floatBits(dy)};
}
QByteArray emfRect(int left, int top, int right, int bottom)  // EMR_RECTANGLE
{
    return emfRecord(43, {uint32_t(left), uint32_t(top), uint32_t(right), uint32_t(bottom)});
}
QByteArray emfPlain(int type, uint32_t value) { return emfRecord(type, {value}); }
// EMR_BITBLT (no source extent) or EMR_STRETCHBLT of dib from (0, 0, srcW, srcH) onto dest.
QByteArray emfBlt(QRect dest, uint32_t rop, const QByteArray& dib = {}, QSize src = {})
{
    const bool stretch = src.isValid();
    QList<uint32_t> body = {0, 0, 100, 100, uint32_t(dest.x()), uint32_t(dest.y()), uint32_t(dest.width()),
                            uint32_t(dest.height()), rop, 0, 0};
    body += xform(1, 1, 0, 0);
    body += {0, 0};  // background colour, usage
    const uint32_t at = 8 + 4 * (uint32_t(body.size()) + 4 + (stretch ? 2 : 0));
    body += dib.isEmpty() ? QList<uint32_t>{0, 0, 0, 0} : QList<uint32_t>{at, 40, at + 40, uint32_t(dib.size()) - 40};
    if (stretch)
        body += {uint32_t(src.width()), uint32_t(src.height())};
    return emfRecord(stretch ? 77 : 76, body, dib);
}
// EMR_EXTTEXTOUTW of text at (x, y) with options and their rectangle.
QByteArray emfText(int x, int y, const QString& text, uint32_t options = 0, QRect rect = {})
{
    QByteArray chars;
    for (QChar c : text)
        chars += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
    const uint32_t n = uint32_t(text.size());
    return emfRecord(84, {0, 0, 100, 100, 1, floatBits(1), floatBits(1), uint32_t(x), uint32_t(y), n, 76, options,
                          uint32_t(rect.left()), uint32_t(rect.top()), uint32_t(rect.right() + 1), uint32_t(rect.bottom() + 1), 0},
                     chars);
}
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

    // The drawing state an EMF sets before it draws: mix mode, brushes and background,
    // fill mode, world transform, clip, and the blits with and without a bitmap. A red solid
    // brush and no pen are selected first; the picture is shown on green.
    void emfDrawingState_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QList<QRgb>>("inside");  // the colours found from (30, 30) to (69, 69)
        QTest::addColumn<QRgb>("corner");         // at (5, 5)
        const QByteArray rect = emfRect(20, 20, 80, 80);
        const QByteArray hatched = emfRecord(39, {2, 2, colorRef(kRed), 4}) + emfPlain(37, 2);  // HS_CROSS
        // Two squares, one inside the other, drawn the same way round.
        const QByteArray nested = emfRecord(91, {0, 0, 100, 100, 2, 8, 4, 4, 10 | 10u << 16, 90 | 10u << 16, 90 | 90u << 16,
                                                 10 | 90u << 16, 30 | 30u << 16, 70 | 30u << 16, 70 | 70u << 16, 30 | 70u << 16});
        const QByteArray twice = emfRecord(35, xform(2, 2, 0, 0));   // EMR_SETWORLDTRANSFORM
        auto modify = [](QList<uint32_t> t, uint32_t mode) { return emfRecord(36, t << mode); };  // EMR_MODIFYWORLDTRANSFORM
        const QByteArray clipped = emfRecord(30, {0, 0, 10, 10});  // EMR_INTERSECTCLIPRECT
        const QByteArray blueDib = makeDib(solidImage(4, 4, kBlue), 24);
        QTest::newRow("copy pen") << rect << QList<QRgb>{kRed} << kGreen;
        QTest::newRow("R2_BLACK") << emfPlain(20, 1) + rect << QList<QRgb>{kBlack} << kGreen;
        QTest::newRow("R2_WHITE") << emfPlain(20, 16) + rect << QList<QRgb>{kWhite} << kGreen;
        QTest::newRow("R2_COPYPEN after R2_BLACK") << emfPlain(20, 1) + emfPlain(20, 13) + rect << QList<QRgb>{kRed} << kGreen;
        QTest::newRow("R2_NOP") << emfPlain(20, 11) + rect << QList<QRgb>{kGreen} << kGreen;
        QTest::newRow("stock null brush") << emfPlain(37, 0x80000005) + rect << QList<QRgb>{kGreen} << kGreen;
        QTest::newRow("stock black brush") << emfPlain(37, 0x80000004) + rect << QList<QRgb>{kBlack} << kGreen;
        QTest::newRow("hatched on the opaque background") << hatched + rect << QList<QRgb>{kRed, kWhite} << kGreen;
        QTest::newRow("hatched on a transparent background") << emfPlain(18, 1) + hatched + rect << QList<QRgb>{kRed, kGreen}
                                                              << kGreen;
        QTest::newRow("hatched, opaque again") << emfPlain(18, 1) + emfPlain(18, 2) + hatched + rect
                                               << QList<QRgb>{kRed, kWhite} << kGreen;
        QTest::newRow("hatched on blue") << emfPlain(25, colorRef(kBlue)) + hatched + rect << QList<QRgb>{kRed, kBlue} << kGreen;
        QTest::newRow("alternate fill") << nested << QList<QRgb>{kGreen} << kGreen;
        QTest::newRow("winding fill") << emfPlain(19, 2) + nested << QList<QRgb>{kRed} << kGreen;
        QTest::newRow("alternate after winding") << emfPlain(19, 2) + emfPlain(19, 1) + nested << QList<QRgb>{kGreen} << kGreen;
        QTest::newRow("world transform set") << twice + emfRect(10, 10, 40, 40) << QList<QRgb>{kRed} << kGreen;
        QTest::newRow("MWT_IDENTITY") << twice + modify(xform(3, 3, 0, 0), 1) + emfRect(10, 10, 40, 40)
                                      << QList<QRgb>{kRed, kGreen} << kGreen;
        // Twice after moving by -30: the square reaches past the corner.
        QTest::newRow("MWT_LEFTMULTIPLY") << twice + modify(xform(1, 1, -30, -30), 2) + rect << QList<QRgb>{kRed} << kRed;
        // Moved by -30 after twice: from 10 to 130.
        QTest::newRow("MWT_RIGHTMULTIPLY") << twice + modify(xform(1, 1, -30, -30), 3) + rect << QList<QRgb>{kRed} << kGreen;
        QTest::newRow("MWT_SET") << twice + modify(xform(1, 1, 60, 60), 4) + emfRect(-50, -50, 10, 10) << QList<QRgb>{kRed}
                                 << kGreen;
        QTest::newRow("clip") << clipped + rect << QList<QRgb>{kGreen} << kGreen;
        QTest::newRow("clip removed by RGN_COPY of nothing") << clipped + emfRecord(75, {0, 5}) + rect << QList<QRgb>{kRed}
                                                              << kGreen;
        QTest::newRow("clip kept by RGN_AND of nothing") << clipped + emfRecord(75, {0, 1}) + rect << QList<QRgb>{kGreen}
                                                          << kGreen;
        QTest::newRow("PATCOPY with no bitmap") << emfBlt(QRect(20, 20, 60, 60), 0xF00021) << QList<QRgb>{kRed} << kGreen;
        QTest::newRow("SRCCOPY with no bitmap") << emfBlt(QRect(20, 20, 60, 60), 0xCC0020) << QList<QRgb>{kGreen} << kGreen;
        QTest::newRow("bitmap stretched") << emfBlt(QRect(20, 20, 60, 60), 0xCC0020, blueDib, QSize(4, 4)) << QList<QRgb>{kBlue}
                                          << kGreen;
        // A BITBLT copies as many pixels as it covers: the bitmap's four, then nothing.
        QTest::newRow("bitmap at its size") << emfBlt(QRect(48, 48, 60, 60), 0xCC0020, blueDib) << QList<QRgb>{kGreen, kBlue}
                                            << kGreen;
        QTest::newRow("ETO_OPAQUE fills its rectangle")
            << emfPlain(25, colorRef(kBlue)) + emfText(0, 0, {}, 2, QRect(20, 20, 60, 60)) << QList<QRgb>{kBlue} << kGreen;
        QTest::newRow("ETO_CLIPPED alone fills nothing") << emfPlain(25, colorRef(kBlue)) + emfText(0, 0, {}, 4, QRect(20, 20, 60, 60))
                                                         << QList<QRgb>{kGreen} << kGreen;
    }
    void emfDrawingState()
    {
        QFETCH(QByteArray, records);
        QFETCH(QList<QRgb>, inside);
        QFETCH(QRgb, corner);
        const QByteArray start = emfRecord(39, {1, 0, colorRef(kRed), 0}) + emfPlain(37, 1) + emfPlain(37, 0x80000008);
        const QImage out = decodePicture(makeEmfOf(start + records, 1000, 1000)).render(QSize(100, 100), kGreen);
        QList<QRgb> found;
        for (int y = 30; y < 70; ++y) {
            for (int x = 30; x < 70; ++x) {
                const QRgb c = out.pixel(x, y) | 0xFF000000;
                if (!found.contains(c))
                    found << c;
            }
        }
        std::sort(found.begin(), found.end());
        for (QRgb& c : inside)
            c |= 0xFF000000;
        std::sort(inside.begin(), inside.end());
        QCOMPARE(found, inside);
        QCOMPARE(out.pixel(5, 5) | 0xFF000000, corner | 0xFF000000);
    }

    // Where a line of text lies about its reference point (50, 50), by the alignment: the
    // cells of ten spaces, filled with the blue background, seen at four points around it.
    void emfTextAlignment_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("blue");  // of the points above left, above right, below left, below right
        auto align = [](uint32_t a) { return emfPlain(22, a); };  // EMR_SETTEXTALIGN
        const QByteArray text = emfText(50, 50, QString(10, u' '));
        QTest::newRow("left, top") << text << "---X";
        QTest::newRow("right, bottom") << align(2 | 8) + text << "X---";
        QTest::newRow("centre, baseline") << align(6 | 24) + text << "XX--";
        QTest::newRow("centre, top") << align(6) + text << "--XX";
        QTest::newRow("right, baseline") << align(2 | 24) + text << "X---";
        // From the current position, wherever the record says.
        QTest::newRow("update current position") << emfRecord(27, {50, 50}) + align(1) + emfText(0, 0, QString(10, u' '))
                                                 << "---X";
        QTest::newRow("transparent") << emfPlain(18, 1) + text << "----";
    }
    void emfTextAlignment()
    {
        QFETCH(QByteArray, records);
        QFETCH(QString, blue);
        const QImage out = decodePicture(makeEmfOf(emfPlain(25, colorRef(kBlue)) + records, 1000, 1000)).render(QSize(100, 100), kGreen);
        QString seen;
        for (const QPoint p : {QPoint(45, 45), QPoint(55, 45), QPoint(45, 58), QPoint(55, 58)})
            seen += (out.pixel(p) & 0xFFFFFF) == (kBlue & 0xFFFFFF) ? u'X' : u'-';
        QCOMPARE(seen, blue);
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
