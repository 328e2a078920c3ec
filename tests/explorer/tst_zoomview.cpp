// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom and scroll arithmetic of the graphic viewer, without a window: the point under the
// pointer stays put, the offset stays within the picture, the levels step as the menu says and
// the caption names the zoom only when it is not 100%.

#include "zoomview.h"

#include <QtTest>

using namespace fern;

namespace {
// Builds a view in a known state: content and window sizes first, then the zoom about the window's
// top-left corner, which leaves the fresh zero offset where it is, and only then the wanted
// offset. The offset therefore goes through scrollTo's clamp against the scaled picture's range.
ZoomView viewOf(QSize content, QSize window, double zoom = 1.0, QPoint offset = QPoint())
{
    ZoomView v;
    v.setContentSize(content);
    v.setViewportSize(window);
    if (zoom != 1.0)
        v.zoomAt(zoom, QPointF(0, 0));
    v.scrollTo(offset);
    return v;
}
}  // namespace

// Drives ZoomView through its setters, zoomAt, scrollTo, fitToWindow, zoomIn and reset, and reads
// back zoom, offset and sizes. The level and caption checks call static members with no view at
// all.
class TestZoomView : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a starting view, a pointer in window coordinates and a target zoom. It also
    // gives the offset expected after the zoom and whether the content point under the pointer
    // stays within half a pixel of it. Rows marked false are those where clamping must move the
    // point.
    void zoomKeepsThePointUnderThePointer_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("fromZoom");
        QTest::addColumn<QPoint>("fromOffset");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<double>("toZoom");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("pointStays");

        // Worked through: offset (100, 100) plus pointer (200, 150) is content point (300, 250).
        // At zoom 2 that point lies at (600, 500), and subtracting the pointer leaves offset (400,
        // 350).
        QTest::newRow("in, mid-picture") << QSize(2000, 1000) << QSize(400, 300) << 1.0 << QPoint(100, 100)
                                         << QPointF(200, 150) << 2.0 << QPoint(400, 350) << true;
        QTest::newRow("in, at the window's corner") << QSize(2000, 1000) << QSize(400, 300) << 1.0 << QPoint(0, 0)
                                                    << QPointF(0, 0) << 3.0 << QPoint(0, 0) << true;
        // Offset (400, 300) is the largest this picture allows at zoom 1. The content point is
        // (790, 590), which at 1.5 is (1185, 885); minus the pointer that gives (795, 595). This
        // is still inside the new range of (800, 600).
        QTest::newRow("in, near the far corner") << QSize(800, 600) << QSize(400, 300) << 1.0 << QPoint(400, 300)
                                                 << QPointF(390, 290) << 1.5 << QPoint(795, 595) << true;
        // At 0.5 the picture is 400 x 300, exactly the window, so the only offset is (0, 0).
        // Content point (400, 300) halves to (200, 150), which is the pointer itself, so the point
        // stays.
        QTest::newRow("out, until it fits exactly") << QSize(800, 600) << QSize(400, 300) << 1.0 << QPoint(200, 150)
                                                    << QPointF(200, 150) << 0.5 << QPoint(0, 0) << true;
        // The picture's edge cannot leave the window's: the offset clamps, the point moves.
        QTest::newRow("out, clamped at the top-left") << QSize(2000, 1000) << QSize(400, 300) << 1.0 << QPoint(0, 0)
                                                      << QPointF(10, 10) << 0.5 << QPoint(0, 0) << false;
        // At 0.25 the picture is 125 x 100, smaller than the window, so the offset is pinned at
        // zero. Content point (400, 300) lands at (100, 75), far from the pointer.
        QTest::newRow("out, smaller than the window") << QSize(500, 400) << QSize(400, 300) << 1.0 << QPoint(100, 100)
                                                      << QPointF(300, 200) << 0.25 << QPoint(0, 0) << false;
        // Clamped at the top zoom, the single pixel becomes 32 x 32, still smaller than the
        // window. The content point (0.5, 0.5) lands at (16, 16), not under the pointer.
        QTest::newRow("single pixel picture") << QSize(1, 1) << QSize(100, 100) << 1.0 << QPoint(0, 0)
                                              << QPointF(0.5, 0.5) << 32.0 << QPoint(0, 0) << false;
        // A fractional point rounds the offset to whole pixels.
        QTest::newRow("odd zoom, odd pointer") << QSize(1000, 1000) << QSize(300, 300) << 1.0 << QPoint(50, 70)
                                               << QPointF(101, 33) << 1.5 << QPoint(126, 122) << true;
        // The zoom is clamped to the largest level. The expected offset is 25 x 32 - 25 = 775 on
        // each axis, with content point (25, 25) kept under the pointer.
        QTest::newRow("beyond the largest zoom") << QSize(100, 100) << QSize(50, 50) << 1.0 << QPoint(0, 0)
                                                 << QPointF(25, 25) << 100.0 << QPoint(775, 775) << true;
    }
    void zoomKeepsThePointUnderThePointer()
    {
        QFETCH(QSize, content);
        QFETCH(QSize, window);
        QFETCH(double, fromZoom);
        QFETCH(QPoint, fromOffset);
        QFETCH(QPointF, pointer);
        QFETCH(double, toZoom);
        QFETCH(QPoint, offset);
        QFETCH(bool, pointStays);
        ZoomView v = viewOf(content, window, fromZoom, fromOffset);
        // Guards the row's own trace: if the starting offset had been clamped, the expected
        // numbers would rest on a different start.
        QCOMPARE(v.offset(), fromOffset);
        // Taken before the zoom, so it is the point the zoom has to keep in place.
        const QPointF under = v.toContent(pointer);
        v.zoomAt(toZoom, pointer);
        // Rows may ask beyond the limits, so the expectation applies the same clamp the view does.
        QCOMPARE(v.zoom(), std::clamp(toZoom, ZoomView::kMinZoom, ZoomView::kMaxZoom));
        QCOMPARE(v.offset(), offset);
        // Whole-pixel offsets: the point is back under the pointer within half a pixel.
        const QPointF moved = v.toWindow(under) - pointer;
        // Compared as a bool, so a view that skipped the clamp fails the rows marked false as
        // surely as a drifting point fails the others.
        QCOMPARE(std::abs(moved.x()) <= 0.5 && std::abs(moved.y()) <= 0.5, pointStays);
        // An explicit zoom must leave fit mode off; the fit test checks that window changes then
        // stop refitting.
        QVERIFY(!v.fitting());
    }

    void offsetStaysWithinThePicture_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("inside") << QSize(1000, 800) << QSize(200, 100) << 1.0 << QPoint(30, 40) << QPoint(30, 40);
        QTest::newRow("before the start") << QSize(1000, 800) << QSize(200, 100) << 1.0 << QPoint(-5, -1) << QPoint(0, 0);
        // The range is scaled size minus window: 1000 - 200 and 800 - 100 give (800, 700).
        QTest::newRow("past the end") << QSize(1000, 800) << QSize(200, 100) << 1.0 << QPoint(5000, 5000)
                                      << QPoint(800, 700);
        // Zoom 2 scales the picture to 2000 x 1600, so the largest offset becomes (1800, 1500).
        QTest::newRow("past the end, zoomed") << QSize(1000, 800) << QSize(200, 100) << 2.0 << QPoint(5000, 5000)
                                              << QPoint(1800, 1500);
        // The picture is only 50 high in a window 100 high, so the vertical range is zero and the
        // wanted y of 70 drops to 0.
        QTest::newRow("wider than the window only") << QSize(1000, 50) << QSize(200, 100) << 1.0 << QPoint(70, 70)
                                                    << QPoint(70, 0);
        QTest::newRow("no picture") << QSize(0, 0) << QSize(200, 100) << 1.0 << QPoint(10, 10) << QPoint(0, 0);
        // With no window the range is the whole picture, (300, 300). So x clamps from 400 to 300
        // while y keeps its 10.
        QTest::newRow("no window") << QSize(300, 300) << QSize(0, 0) << 1.0 << QPoint(400, 10) << QPoint(300, 10);
    }
    void offsetStaysWithinThePicture()
    {
        QFETCH(QSize, content);
        QFETCH(QSize, window);
        QFETCH(double, zoom);
        QFETCH(QPoint, wanted);
        QFETCH(QPoint, offset);
        ZoomView v = viewOf(content, window, zoom);
        v.scrollTo(wanted);
        QCOMPARE(v.offset(), offset);
        // A window that grows pulls the offset back as the range shrinks.
        v.setViewportSize(v.scaledSize());
        QCOMPARE(v.offset(), QPoint(0, 0));
    }

    void levels_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("above");
        QTest::addColumn<double>("below");
        // The levels on either side of actual size are 1.5 and 2/3.
        QTest::newRow("actual size") << 1.0 << 1.5 << 2.0 / 3;
        // The value is computed rather than written and must count as level 2 itself. Its
        // neighbours are 3 and 1.5, not 2.
        QTest::newRow("a level reached by arithmetic") << (1.0 / 3) * 3 * 2 << 3.0 << 1.5;
        // A fitted zoom between levels steps to the nearest level on each side: 1 above and 2/3
        // below.
        QTest::newRow("between levels (fitted)") << 0.7 << 1.0 << 2.0 / 3;
        // At the largest level, stepping up stays at 32.
        QTest::newRow("largest") << 32.0 << 32.0 << 24.0;
        QTest::newRow("smallest") << 1.0 / 32 << 1.0 / 24 << 1.0 / 32;
        // Below the range, both directions land on the smallest level.
        QTest::newRow("below the smallest") << 0.01 << 1.0 / 32 << 1.0 / 32;
    }
    void levels()
    {
        QFETCH(double, zoom);
        QFETCH(double, above);
        QFETCH(double, below);
        QCOMPARE(ZoomView::levelAbove(zoom), above);
        QCOMPARE(ZoomView::levelBelow(zoom), below);
        // Stepping in and out again comes back to a level.
        QCOMPARE(ZoomView::levelBelow(ZoomView::levelAbove(1.0)), 1.0);
    }

    void captionSuffix_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("actual size") << 1.0 << QString();
        QTest::newRow("double") << 2.0 << " (200%)";
        QTest::newRow("half") << 0.5 << " (50%)";
        // Ordinary levels round to whole percent: 66.67 prints as 67.
        QTest::newRow("two thirds") << 2.0 / 3 << " (67%)";
        QTest::newRow("smallest") << 1.0 / 32 << " (3%)";
        QTest::newRow("largest") << 32.0 << " (3200%)";
        // Close to 100% more digits are kept, so these two do not print as "(100%)". That would
        // look like actual size, which has no suffix at all.
        QTest::newRow("fitted just under 100%") << 0.9996 << " (99.96%)";
        QTest::newRow("fitted just over 100%") << 1.004 << " (100.4%)";
    }
    void captionSuffix()
    {
        QFETCH(double, zoom);
        QFETCH(QString, suffix);
        QCOMPARE(ZoomView::captionSuffix(zoom), suffix);
    }

    void fitFollowsTheWindowUntilAnotherZoom()
    {
        // Starts zoomed at 1 and scrolled to (300, 200), so fitting has to reset the offset as
        // well as the zoom.
        ZoomView v = viewOf(QSize(2000, 1000), QSize(400, 300), 1.0, QPoint(300, 200));
        v.fitToWindow();
        QVERIFY(v.fitting());
        // Fit takes the smaller of the two ratios: 400/2000 = 0.2 against 300/1000 = 0.3.
        QCOMPARE(v.zoom(), 0.2);
        QCOMPARE(v.scaledSize(), QSize(400, 200));
        QCOMPARE(v.offset(), QPoint(0, 0));
        QCOMPARE(v.maxOffset(), QPoint(0, 0));
        // Ratios 1000/2000 = 0.5 and 200/1000 = 0.2.
        v.setViewportSize(QSize(1000, 200));
        QCOMPARE(v.zoom(), 0.2);  // the height decides now
        v.setViewportSize(QSize(600, 900));
        // Ratios 600/2000 = 0.3 and 900/1000 = 0.9.
        QCOMPARE(v.zoom(), 0.3);
        // A new picture of another shape is fitted too.
        v.setContentSize(QSize(30, 90));
        // Ratios 600/30 = 20 and 900/90 = 10.
        QCOMPARE(v.zoom(), 10.0);
        // A tiny picture fits no larger than the largest zoom.
        v.setContentSize(QSize(1, 1));
        QCOMPARE(v.zoom(), ZoomView::kMaxZoom);
        v.setContentSize(QSize(30, 90));
        // From the fitted 10, zooming in goes to the next level above it, 12, and leaves fit mode.
        v.zoomIn(v.centre());
        QVERIFY(!v.fitting());
        QCOMPARE(v.zoom(), 12.0);
        // No longer fitting, so a new window size keeps the zoom.
        v.setViewportSize(QSize(100, 100));
        QCOMPARE(v.zoom(), 12.0);
        v.reset();
        QCOMPARE(v.zoom(), 1.0);
        QCOMPARE(v.offset(), QPoint(0, 0));
    }
};

// Runs the tests with a core application only; no window system is needed.
QTEST_GUILESS_MAIN(TestZoomView)
#include "tst_zoomview.moc"
