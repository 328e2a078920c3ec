// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutrules.h"

#include <QtTest>

using namespace fern;

class TestLayoutRules : public QObject {
    Q_OBJECT
private slots:
    // Rows give expected sizes in screen pixels; the test scales them by 15, the number of twips
    // per pixel at 96 dots per inch (1440 / 96), before comparing.
    void windowSizeByScreen_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<double>("startWidthPx");
        QTest::addColumn<double>("startHeightPx");
        QTest::addColumn<double>("resizeHeightPx");
        QTest::newRow("640x480: three quarters, half") << 640 << 480 << 480.0 << 240.0 << 240.0;
        // At 800x600 the start width is 800 / 1.5 ≈ 533.33 px and the start height is half of 600
        // (300). The resized height drops to 0.4 × 600 = 240.
        QTest::newRow("800x600: two thirds; half, then 0.4") << 800 << 600 << 800 / 1.5 << 300.0 << 240.0;
        QTest::newRow("1024x768: half, a third") << 1024 << 768 << 512.0 << 256.0 << 256.0;
        QTest::newRow("1280x1024: half, a third") << 1280 << 1024 << 640.0 << 1024 / 3.0 << 1024 / 3.0;
    }
    void windowSizeByScreen()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(double, startWidthPx);
        QFETCH(double, startHeightPx);
        QFETCH(double, resizeHeightPx);
        // The 96.0 here matches the factor of 15 that the checks below use to turn pixels into
        // twips.
        ScreenMetrics s{w, h, 96.0};
        OuterSize start = startupWindowSize(s);
        // A tolerance is used rather than QCOMPARE because figures such as 800 / 1.5 and 1024 / 3
        // are not exact in binary.
        QVERIFY(qAbs(start.width - startWidthPx * 15) < 0.05);
        QVERIFY(qAbs(start.height - startHeightPx * 15) < 0.05);
        OuterSize resized = resizeWindowSize(s);
        // Resizing must keep the start width and change only the height.
        QCOMPARE(resized.width, start.width);
        QVERIFY(qAbs(resized.height - resizeHeightPx * 15) < 0.05);
        TwipRect c = centredOnScreen(s, start);
        // Centring is checked through the rectangle's midpoint. For 1024 wide, left + width/2 must
        // be 1024 × 15 / 2 = 7680.
        QVERIFY(qAbs(c.left + c.width / 2 - w * 15 / 2.0) < 0.05);
        QVERIFY(qAbs(c.top + c.height / 2 - h * 15 / 2.0) < 0.05);
    }

    void previewAreaByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("wa");
        // 1016 / 9.6 equals the margin m = 4 × 2540 / 96 ≈ 105.83. So the normal width is 3000 −
        // 105.83 ≈ 2894.17.
        QTest::newRow("normal: a third") << int(WindowState::Normal) << 9000 / 3.0 - 1016 / 9.6;
        QTest::newRow("maximised: a half") << int(WindowState::Maximized) << 9000 / 2.0 - 1016 / 9.6;
        QTest::newRow("minimised: none") << int(WindowState::Minimized) << 0.0;
    }
    void previewAreaByState()
    {
        QFETCH(int, state);
        QFETCH(double, wa);
        // x0 is expected at 2400 + 2000 = 4400, and y0 at the third value, 420.
        PreviewAreaInput in{2400, 2000, 420, 9000, 5000, 315, 375, WindowState(state), 96};
        PreviewArea a = previewArea(in);
        const double m = 4 * 2540 / 96.0;
        QCOMPARE(a.x0, 4400.0);
        QCOMPARE(a.y0, 420.0);
        QVERIFY(qAbs(a.m - m) < 1e-9);
        // ha = 5000 − (420 + 315 + 375 + 105.83) ≈ 3784.17, the same for every state.
        QVERIFY(qAbs(a.ha - (5000 - (420 + 315 + 375 + m))) < 1e-9);
        QVERIFY(qAbs(a.wa - wa) < 1e-9);
        // s is the smaller side. In the normal state that is wa ≈ 2894.17; when minimised it is 0.
        QCOMPARE(a.s, std::min(a.wa, a.ha));
        // centred puts the given width and height around the area's midpoint, so left is half of
        // 1000 left of the centre and top is half of 500 above it.
        TwipRect r = a.centred(1000, 500);
        QVERIFY(qAbs(r.left - (a.x0 + a.wa / 2 - 500)) < 1e-9);
        QVERIFY(qAbs(r.top - (a.y0 + a.ha / 2 - 250)) < 1e-9);
    }

    void columnsAreThirdsOrQuarters()
    {
        // Normal layout uses thirds of 9000. dir1 is 3000 wide and 4000 − (765 + 315) = 2920 high,
        // and the button row sits at 4000 − 315 − 375 = 3310.
        ColumnLayoutInput in{9000, 4000, 315, 0, 765, 840, 420, 315, 375, false};
        ColumnLayout normal = columnLayout(in);
        QCOMPARE(normal.dir1.width, 3000.0);
        QCOMPARE(normal.dir1.height, 4000 - (765 + 315.0));
        QCOMPARE(normal.file1.left, 3000.0);
        QCOMPARE(normal.file1.height, normal.dir1.height);  // the folder list's height
        QCOMPARE(normal.text1.left, normal.file1.left);
        QCOMPARE(normal.autoButton.left, 6000.0);
        QCOMPARE(normal.autoButton.top, 4000 - 315 - 375.0);
        QCOMPARE(normal.openpicLeft, 6000.0);
        // Maximised switches to quarters: 9000 / 4 = 2250 per column, the button at 3 × 2250 =
        // 6750, and 840 in place of 765 in the height.
        in.maximized = true;
        ColumnLayout max = columnLayout(in);
        QCOMPARE(max.dir1.width, 2250.0);
        QCOMPARE(max.file1.height, 4000 - (840 + 315.0));
        QCOMPARE(max.autoButton.left, 6750.0);
    }

    void maskPairCentredLevelWithToolbar()
    {
        // The pair is centred on 6700, the midpoint of 4400 and 9000. Its width is 1215 + 2 × 255
        // = 1725, so labelLeft = 5837.5. Label and shape are centred vertically on 30 + 390 / 2 =
        // 225: labelTop 97.5, shapeTop 142.5.
        MaskPlacement p = maskPlacement(4400, 9000, 1215, 255, 255, 165, 30, 390);
        QCOMPARE(p.labelLeft, 4400 + (9000 - 4400) / 2.0 - (1215 + 510) / 2.0);
        QCOMPARE(p.labelTop, 30 + 195 - 127.5);
        QCOMPARE(p.shapeTop, 30 + 195 - 82.5);
        QCOMPARE(p.shapeLeft, p.labelLeft + 1215 + 127.5);
    }

    void toolWindowFillsTheScreenBelow()
    {
        ScreenMetrics s{1024, 768, 96};
        // The window starts under the given rectangle, at 2000 + 3840 = 5840, keeps its width of
        // 7680, and runs to the screen bottom: 11520 − 5840 = 5680 high.
        TwipRect below = toolWindowBelow(1000, 2000, {7680, 3840}, s);
        QCOMPARE(below.top, 5840.0);
        QCOMPARE(below.height, 768 * 15 - 5840.0);
        QCOMPARE(below.width, 7680.0);
        // The lower half of a 768-pixel screen starts and extends 11520 / 2 = 5760 twips.
        TwipRect half = toolWindowLowerHalf(0, {15360, 11520}, s);
        QCOMPARE(half.top, 768 * 15 / 2.0);
        QCOMPARE(half.height, 768 * 15 / 2.0);
    }

    // The row of an icon's entries: right of the box where the preview area leaves room, else
    // under it, else over its lower edge; under or over the box it is as wide as the box.
    void entryStripBesideTheBox_data()
    {
        QTest::addColumn<double>("wa");
        QTest::addColumn<double>("ha");
        QTest::addColumn<bool>("overBox");
        QTest::addColumn<QRectF>("expected");
        // x0 6000, y0 420, gap 60; a row 1500 wide, 400 high; the box is the square of the
        // smaller side, centred.
        QTest::newRow("wide area: right, level with the box's foot") << 5940.0 << 2200.0 << false
                                                                   << QRectF(10130, 2220, 1500, 400);
        // Here s = 2300, so the box spans 6450–8750 by 420–2720. Only 450 is left on the right,
        // under 60 + 1500, and nothing is left below. The row therefore sits on the box's foot at
        // 2720 − 400, as wide as the box.
        QTest::newRow("room right too narrow: over the box") << 3200.0 << 2300.0 << true
                                                             << QRectF(6450, 2320, 2300, 400);
        // The box is 2000 square at top 920, foot 2920. The row goes at 2920 + 60 = 2980 and ends
        // at 3380, inside the area's bottom of 3420.
        QTest::newRow("tall area: under the box") << 2000.0 << 3000.0 << false << QRectF(6000, 2980, 2000, 400);
        // The box's foot is at 2470. A row under it would end at 2930, past the bottom of 2520, so
        // it overlaps upward from 2470 − 400 = 2070.
        QTest::newRow("a row short of room under it: over") << 2000.0 << 2100.0 << true
                                                            << QRectF(6000, 2070, 2000, 400);
        // The row is 400 high but the box only 300, so the row takes the box's own rectangle.
        QTest::newRow("box lower than a row: covered") << 300.0 << 300.0 << true << QRectF(6000, 420, 300, 300);
    }
    void entryStripBesideTheBox()
    {
        QFETCH(double, wa);
        QFETCH(double, ha);
        QFETCH(bool, overBox);
        QFETCH(QRectF, expected);
        // The area is filled in by hand so the strip placement is tested apart from previewArea.
        PreviewArea a;
        a.x0 = 6000;
        a.y0 = 420;
        a.m = 60;
        a.wa = wa;
        a.ha = ha;
        a.s = std::min(wa, ha);
        // For the first row, s = 2200, giving a box at 7870–10070 by 420–2620. So the strip goes
        // at 10070 + 60 = 10130, top 2620 − 400 = 2220.
        const TwipRect box = a.centred(a.s, a.s);
        const EntryStripPlace p = entryStripPlace(a, box, 1500, 400);
        QCOMPARE(p.overBox, overBox);
        QCOMPARE(QRectF(p.rect.left, p.rect.top, p.rect.width, p.rect.height), expected);
    }
};

QTEST_GUILESS_MAIN(TestLayoutRules)
#include "tst_layoutrules.moc"
