// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagelist.h"
#include "rasterops.h"
#include "surface.h"

#include <QtTest>

using namespace fern;

// Each private slot runs as one test, and a slot named with "_data" supplies the rows for the slot
// of the same name without it. The expected values here are worked out by hand from the surface
// sizes and colours each slot sets up.
class TestRaster : public QObject {
    Q_OBJECT
private slots:
    void thirteenOperationsMatchTheirFormulas_data()
    {
        // Row i pairs the i-th code with formula i of the switch below, so the codes, the names
        // and the switch cases must stay in the same order.
        QTest::addColumn<uint32_t>("code");
        QTest::addColumn<int>("formula");
        const uint32_t codes[13] = {rop::DstInvert, rop::MergeCopy, rop::MergePaint, rop::NotSrcCopy, rop::NotSrcErase,
                                    rop::PatCopy,   rop::PatInvert, rop::PatPaint,   rop::SrcAnd,     rop::SrcCopy,
                                    rop::SrcErase,  rop::SrcInvert, rop::SrcPaint};
        const char* names[13] = {"DstInvert", "MergeCopy", "MergePaint", "NotSrcCopy", "NotSrcErase",
                                 "PatCopy",   "PatInvert", "PatPaint",   "SrcAnd",     "SrcCopy",
                                 "SrcErase",  "SrcInvert", "SrcPaint"};
        for (int i = 0; i < 13; ++i)
            QTest::newRow(names[i]) << codes[i] << i;
    }
    void thirteenOperationsMatchTheirFormulas()
    {
        QFETCH(uint32_t, code);
        QFETCH(int, formula);
        // s is the source, d the destination and p the pattern; the default case is formula 12,
        // SrcPaint.
        auto expected = [formula](uint32_t s, uint32_t d, uint32_t p) -> uint32_t {
            switch (formula) {
            case 0: return ~d;
            case 1: return s & p;
            case 2: return ~s | d;
            case 3: return ~s;
            case 4: return ~(s | d);
            case 5: return p;
            case 6: return p ^ d;
            case 7: return p | ~s | d;
            case 8: return s & d;
            case 9: return s;
            case 10: return s & ~d;
            case 11: return s ^ d;
            default: return s | d;
            }
        };
        // The samples cover all zeros, all ones, mixed channels and alternating bits, giving 343
        // triples per code. The expected value is cut to 24 bits because ~ also sets the top byte:
        // ~0x000000 is 0xFFFFFFFF, which masks to 0xFFFFFF.
        const uint32_t samples[] = {0x000000, 0xFFFFFF, 0xFF00FF, 0x123456, 0xA5A5A5, 0x0F0F0F, 0x808080};
        for (uint32_t s : samples)
            for (uint32_t d : samples)
                for (uint32_t p : samples)
                    QCOMPARE(applyRop(code, s, d, p), expected(s, d, p) & 0xFFFFFF);
    }

    void stretchBltAppliesTheOperationAndMirrors()
    {
        Surface src(QSize(4, 1));
        const QRgb row[4] = {0x110000, 0x220000, 0x330000, 0x440000};
        for (int x = 0; x < 4; ++x)
            src.setPixel(x, 0, row[x]);
        // The destination starts as 0x0000FF, so a pixel the blit misses would show up as blue.
        Surface dst(QSize(4, 1), 0x0000FF);
        // A negative width from the right edge mirrors.
        QVERIFY(StretchBlt(dst, 3, 0, -4, 1, src, 0, 0, 4, 1, rop::SrcCopy));
        // Starting at x = 3 with a width of -4, the destination runs from 3 down to 0, so
        // destination x holds source 3 - x; for example, pixel 0 gets 0x440000.
        for (int x = 0; x < 4; ++x)
            QCOMPARE(*dst.pixel(x, 0), row[3 - x]);
        // SrcPaint ORs the source into what the mirror left: pixel 0 held 0x440000 and the source
        // there is 0x110000, giving 0x550000.
        QVERIFY(StretchBlt(dst, 0, 0, 4, 1, src, 0, 0, 4, 1, rop::SrcPaint));
        QCOMPARE(*dst.pixel(0, 0), 0x440000u | 0x110000u);
        // Stretching doubles each pixel.
        Surface wide(QSize(8, 2));
        // The 4 x 1 source maps onto 8 x 2, so each source pixel fills two columns in both rows:
        // column 2 comes from source 1, and column 7 from source 3.
        QVERIFY(StretchBlt(wide, 0, 0, 8, 2, src, 0, 0, 4, 1, rop::SrcCopy));
        QCOMPARE(*wide.pixel(2, 1), row[1]);
        QCOMPARE(*wide.pixel(7, 0), row[3]);
        // The pattern is the destination's fill colour.
        Surface pat(QSize(2, 2));
        pat.fillColor = 0x00FF00;
        // PatCopy ignores the source and writes the destination's fillColor over the whole 2 x 2
        // area.
        QVERIFY(StretchBlt(pat, 0, 0, 2, 2, src, 0, 0, 2, 2, rop::PatCopy));
        QCOMPARE(*pat.pixel(1, 1), 0x00FF00u);
    }

    void floodFillDoesNotLeakThroughCorners()
    {
        // A diagonal wall: 4-connected fill must stay on its side.
        Surface s(QSize(8, 8), 0xFFFFFF);
        s.foreColor = 0x000000;
        // The wall is the pixels where x + y = 7. Pixels with x + y < 7, such as (0, 0) and (6,
        // 0), lie on one side; those with x + y > 7, such as (7, 1) and (7, 7), lie on the other.
        // Diagonal neighbours across the wall only touch at a corner.
        for (int i = 0; i < 8; ++i)
            s.setPixel(i, 7 - i);
        s.fillColor = 0xFF0000;
        QVERIFY(ExtFloodFill(s, 0, 0, 0xFFFFFF, FLOODFILLSURFACE));
        QCOMPARE(*s.pixel(0, 0), 0xFF0000u);
        QCOMPARE(*s.pixel(6, 0), 0xFF0000u);
        QCOMPARE(*s.pixel(7, 7), 0xFFFFFFu);  // the other side
        QCOMPARE(*s.pixel(7, 1), 0xFFFFFFu);
        QCOMPARE(*s.pixel(3, 4), 0x000000u);  // the wall itself
        // The start (3, 4) is a black wall pixel, not the white that is asked for, and (9, 9) lies
        // outside the 8 x 8 surface; both calls return false.
        QVERIFY(!ExtFloodFill(s, 3, 4, 0xFFFFFF, FLOODFILLSURFACE));  // start not of that colour
        QVERIFY(!ExtFloodFill(s, 9, 9, 0xFFFFFF, FLOODFILLSURFACE));
    }

    void floodFillOfALargeAreaNeedsNoRecursion()
    {
        // From the centre, the fill must reach every one of the 1,048,576 black pixels, shown here
        // by the far corner (1023, 0) turning green.
        Surface s(QSize(1024, 1024), 0x000000);
        s.fillColor = 0x00FF00;
        QVERIFY(s.floodFillSurface(QPoint(512, 512), 0x000000));
        QCOMPARE(*s.pixel(1023, 0), 0x00FF00u);
    }

    void invertModeFlipsEachPixelOnce()
    {
        Surface s(QSize(16, 16), 0xFFFFFF);
        s.drawMode = DrawMode::Invert;
        s.penWidth = 3;
        // A 3-pixel pen on row 8 also covers rows 7 and 9. White turns black on the first line and
        // back to white on the second only if each pixel flips exactly once per line.
        s.line(QPoint(2, 8), QPoint(13, 8));
        QCOMPARE(*s.pixel(7, 8), 0x000000u);
        QCOMPARE(*s.pixel(7, 9), 0x000000u);  // a wide pen covers neighbours, once each
        s.line(QPoint(2, 8), QPoint(13, 8));
        QCOMPARE(*s.pixel(7, 8), 0xFFFFFFu);
    }

    void linesLeaveTheirEndPointUnlessAsked()
    {
        // Nothing sets foreColor here, so the black the test expects is the surface's default pen
        // colour.
        Surface s(QSize(8, 8), 0xFFFFFF);
        s.line(QPoint(0, 0), QPoint(5, 0));
        QCOMPARE(*s.pixel(4, 0), 0x000000u);
        QCOMPARE(*s.pixel(5, 0), 0xFFFFFFu);
        s.line(QPoint(0, 3), QPoint(5, 3), true);
        QCOMPARE(*s.pixel(5, 3), 0x000000u);
    }

    void boxesAndCircles()
    {
        Surface s(QSize(20, 20), 0xFFFFFF);
        s.foreColor = 0x0000FF;
        s.fillStyle = FillStyle::Solid;
        s.fillColor = 0x00FF00;
        // With false, the box is outlined in foreColor, with both corners (2, 2) and (10, 10)
        // included, and filled inside with fillColor. With true, as on the next box, the interior
        // (13, 13) takes foreColor.
        s.box(QPoint(2, 2), QPoint(10, 10), false);
        QCOMPARE(*s.pixel(2, 2), 0x0000FFu);
        QCOMPARE(*s.pixel(10, 10), 0x0000FFu);
        QCOMPARE(*s.pixel(6, 6), 0x00FF00u);
        s.box(QPoint(12, 12), QPoint(15, 15), true);
        QCOMPARE(*s.pixel(13, 13), 0x0000FFu);
        Surface c(QSize(21, 21), 0xFFFFFF);
        c.fillStyle = FillStyle::Solid;
        c.fillColor = 0xFF0000;
        // The point (10, 2) lies 8 pixels above the centre, on the outline drawn in the default
        // black. The corner (0, 0) lies outside the circle and stays white.
        c.circle(QPoint(10, 10), 8);
        QCOMPARE(*c.pixel(10, 10), 0xFF0000u);
        QCOMPARE(*c.pixel(0, 0), 0xFFFFFFu);
        QCOMPARE(*c.pixel(10, 2), 0x000000u);  // on the outline
    }

    void imageListMasksAndOverlays()
    {
        // The top 32 rows are blue and the rest magenta; scaled to 32 x 32, row 5 falls in the
        // blue half and row 25 in the magenta half.
        QImage pic(64, 64, QImage::Format_RGB32);
        pic.fill(qRgb(255, 0, 255));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                pic.setPixel(x, y, qRgb(0, 0, 255));
        ImageList list;
        // Pixels of maskColor get a mask value of 255, so (5, 25) reads 255 and the blue (5, 5)
        // reads 0. Setting maskColor to -1 further down leaves the mask 0 at (5, 25) as well.
        list.maskColor = 0xFF00FF;
        // The index add returns starts at 1.
        QCOMPARE(list.add(pic), 1);
        QCOMPARE(list.image(1).size(), QSize(32, 32));  // brought to the list's size
        IconImage icon = list.extractIcon(1);
        QCOMPARE(icon.mask.pixelColor(5, 5).red(), 0);
        QCOMPARE(icon.mask.pixelColor(5, 25).red(), 255);
        list.maskColor = -1;
        QCOMPARE(list.extractIcon(1).mask.pixelColor(5, 25).red(), 0);
        list.add(pic);
        // Both entries hold the same picture; with these colours, the magenta half of the result
        // comes out as 0x000000 and the blue half stays 0x0000FF.
        QImage over = list.overlay(1, 2, 0xFF00FF, 0x000000);
        QCOMPARE(over.pixel(5, 25) & 0xFFFFFF, 0x000000u);
        QCOMPARE(over.pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    }
};

QTEST_MAIN(TestRaster)
#include "tst_raster.moc"
