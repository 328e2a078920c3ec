// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's rules without a window: snapping, modifiers, zoom, magnifier, the shapes of
// the pen, the 8:1 reduction, tool selection and the layout.

#include "canvaspen.h"
#include "editorlayout.h"
#include "editorrules.h"
#include "imagemodel.h"
#include "toolselection.h"

#include <QtTest>

using namespace fern;
using namespace fern::editor;

// Tests the editor's editing rules without a window, with pointer positions in cell units and 8
// canvas pixels to a cell (a 256-pixel canvas for the 32 × 32 image). Covered are half-even
// rounding and snapping to cells, the mapping from modifiers to keymode, the zoom cycle and
// magnifier square, paste placement, and the span drawing of `Shape`. Further slots cover how
// `ImageModel::commitpic` reduces the canvas to one pixel per cell, how pictures are scaled back
// into the image, copying cells into the clip, tool selection, and layout. Each slot builds its
// own `Surface`, `ImageModel` or `ToolSelection`, so nothing carries from one row to the next.
class TestEditorRules : public QObject {
    Q_OBJECT

private slots:
    // `roundHalfEven` rounds halves to the even integer, so 0.5 gives 0 and 2.5 gives 2. The cell
    // is the rounded value minus one, so 0.5 lands in cell -1, left of the canvas. A drag past the
    // left edge at -3.2 rounds to -3 and lands in cell -4.
    void snapping_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("rounded");
        QTest::addColumn<int>("cell");
        QTest::newRow("left half of first column") << 0.3 << 0 << -1;
        QTest::newRow("half goes to even 0") << 0.5 << 0 << -1;
        QTest::newRow("right half of first column") << 0.75 << 1 << 0;
        QTest::newRow("half goes to even 2") << 1.5 << 2 << 1;
        QTest::newRow("half goes to even 2 again") << 2.5 << 2 << 1;
        QTest::newRow("last column") << 31.9 << 32 << 31;
        QTest::newRow("left of the canvas while dragging") << -3.2 << -3 << -4;
    }
    void snapping()
    {
        QFETCH(double, x);
        QFETCH(int, rounded);
        QFETCH(int, cell);
        QCOMPARE(roundHalfEven(x), rounded);
        // The snapped point is half a unit before the rounded value. For example, 10.75 rounds to
        // 11 and snaps to 10.5, which is the centre of cell 10: 10.5 × 8 = canvas pixel 84.
        QCOMPARE(snapPoint(QPointF(x, x)), QPointF(rounded - 0.5, rounded - 0.5));
        QCOMPARE(cellOf(QPointF(x, x)), QPoint(cell, cell));
    }

    // Exactly one of Shift, Ctrl or Alt gives 1, 2 or 4, and no modifier gives 0. Any two or more
    // together return `previous` unchanged. The keypad flag counts as no modifier.
    void keymode_data()
    {
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << int(Qt::NoModifier) << 2 << 0;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << 0 << 1;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << 0 << 2;
        QTest::newRow("alt") << int(Qt::AltModifier) << 0 << 4;
        QTest::newRow("shift+ctrl keeps") << int(Qt::ShiftModifier | Qt::ControlModifier) << 4 << 4;
        QTest::newRow("ctrl+alt keeps") << int(Qt::ControlModifier | Qt::AltModifier) << 1 << 1;
        QTest::newRow("all three keep") << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << 2 << 2;
        QTest::newRow("keypad flag is no modifier") << int(Qt::KeypadModifier) << 2 << 0;
    }
    void keymode()
    {
        QFETCH(int, mods);
        QFETCH(int, previous);
        QFETCH(int, expected);
        QCOMPARE(keymodeFor(Qt::KeyboardModifiers(mods), previous), expected);
    }

    // magsize is 64 divided by the zoom: 64 is x1, 32 is x2, 16 is x4 and 8 is x8. Starting from
    // 16 (x4), four steps go x8, x1, x2, x4 and come back to 16.
    void zoomCycle()
    {
        int m = 16;
        QStringList labels;
        for (int i = 0; i < 4; ++i) {
            m = nextMagsize(m);
            labels << zoomLabel(m);
        }
        QCOMPARE(labels, QStringList({"x8", "x1", "x2", "x4"}));
        QCOMPARE(m, 16);
    }

    // The source square is 2 × magsize canvas pixels wide, centred on the snapped cell centre and
    // clamped inside the 256-pixel canvas. For x4 at (10.75, 20.75), the centre is (84, 164),
    // giving a 32-pixel square at (68, 148). For x8 at x = 0.2, the centre -4 minus 8 clamps to 0.
    // For x2 at x = 31.75, the centre is 252, and 252 - 32 + 64 passes 256, so the left edge
    // clamps to 192.
    void magnifierSquare_data()
    {
        QTest::addColumn<double>("ux");
        QTest::addColumn<double>("uy");
        QTest::addColumn<int>("magsize");
        QTest::addColumn<QRect>("source");
        QTest::newRow("x1 top-left corner") << 0.75 << 0.75 << 64 << QRect(0, 0, 128, 128);
        QTest::newRow("x1 bottom-right corner") << 31.75 << 31.75 << 64 << QRect(128, 128, 128, 128);
        QTest::newRow("x4 centred on cell 10,20") << 10.75 << 20.75 << 16 << QRect(84 - 16, 164 - 16, 32, 32);
        QTest::newRow("x8 left edge clamps") << 0.2 << 5.75 << 8 << QRect(0, 36, 16, 16);
        QTest::newRow("x2 right edge clamps") << 31.75 << 16.75 << 32 << QRect(192, 100, 64, 64);
    }
    void magnifierSquare()
    {
        QFETCH(double, ux);
        QFETCH(double, uy);
        QFETCH(int, magsize);
        QFETCH(QRect, source);
        QCOMPARE(magnifierSource(QPointF(ux, uy), magsize), source);
    }

    // `pasteCorner` takes the clip's width and height in canvas pixels and subtracts half of each
    // from the cell centre. With a centre of 84, a width of 8 gives 80, 24 gives 72, and 16 gives
    // 76. The value 76 is 9.5 cells, so an even clip lands half a cell off the grid.
    void pasteCornerCentresTheClip_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<QPoint>("corner");
        // Pointer in cell (10, 10): round(x) = 11, the cell's centre at canvas pixel 84.
        QTest::newRow("one cell sits on the grid") << 1 << QPoint(80, 80);
        QTest::newRow("three cells sit on the grid") << 3 << QPoint(72, 72);
        QTest::newRow("two cells sit half a cell off") << 2 << QPoint(76, 76);
    }
    void pasteCornerCentresTheClip()
    {
        QFETCH(int, w);
        QFETCH(QPoint, corner);
        QCOMPARE(pasteCorner(QPointF(10.75, 10.75), 8 * w, 8 * w), corner);
    }

    // Inverting shapes must give the canvas back when drawn twice, also where the outline
    // and inside of a filled shape overlap.
    void invertTwiceRestores_data()
    {
        // kind selects the shape in the test slot: 0 a line, 1 and 2 a box outline or filled box,
        // 3 and 4 a circle outline or filled circle.
        QTest::addColumn<int>("kind");
        QTest::newRow("line") << 0;
        QTest::newRow("box outline") << 1;
        QTest::newRow("filled box") << 2;
        QTest::newRow("circle") << 3;
        QTest::newRow("filled circle") << 4;
    }
    void invertTwiceRestores()
    {
        QFETCH(int, kind);
        Surface s(QSize(64, 64), 0x123456);
        // One pixel of a different colour keeps the canvas from being uniform, so a restore that
        // merely refills the background would be caught.
        s.setPixel(10, 10, 0xABCDEF);
        const QImage before = s.image().copy();
        const QPointF a(12, 20), b(44, 36);
        Shape shape = kind == 0   ? lineShape(a, b, 2)
                      : kind < 3  ? boxShape(a, b, 2, kind == 2)
                                  : circleShape(a, 24, 2, kind == 4);
        s.drawMode = DrawMode::Invert;
        drawShape(s, shape);
        // The first draw must change the canvas, or getting it back after the second draw would
        // prove nothing.
        QVERIFY(s.image() != before);
        drawShape(s, shape);
        QCOMPARE(s.image(), before);
    }

    // Drawing visits only the spans of each row; it must paint exactly the pixels whose
    // centres the shape covers, as a visit of every pixel would.
    void spansMissNoPixel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("pen");
        QTest::newRow("steep line") << 0 << QPointF(20, 4) << QPointF(28, 60) << 8.0;
        QTest::newRow("shallow line backwards") << 0 << QPointF(60, 30) << QPointF(4, 20) << 2.0;
        QTest::newRow("vertical line") << 0 << QPointF(12, 4) << QPointF(12, 60) << 4.0;
        QTest::newRow("horizontal line") << 0 << QPointF(4, 12) << QPointF(60, 12) << 8.0;
        QTest::newRow("dot") << 0 << QPointF(31.5, 31.5) << QPointF(31.5, 31.5) << 8.0;
        QTest::newRow("line leaving the surface") << 0 << QPointF(-20, -8) << QPointF(80, 70) << 8.0;
        QTest::newRow("box outline") << 1 << QPointF(44, 52) << QPointF(4, 12) << 2.0;
        QTest::newRow("thin box") << 1 << QPointF(4, 12) << QPointF(44, 13) << 4.0;
        QTest::newRow("filled box") << 2 << QPointF(4, 12) << QPointF(44, 52) << 4.0;
        QTest::newRow("circle") << 3 << QPointF(30, 26) << QPointF(24, 0) << 8.0;
        QTest::newRow("circle past the edges") << 3 << QPointF(8, 56) << QPointF(40, 0) << 2.0;
        QTest::newRow("filled circle") << 4 << QPointF(30, 26) << QPointF(16, 0) << 8.0;
    }
    void spansMissNoPixel()
    {
        QFETCH(int, kind);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, pen);
        const Shape shape = kind == 0   ? lineShape(a, b, pen)
                            : kind < 3  ? boxShape(a, b, pen, kind == 2)
                                        : circleShape(a, b.x(), pen, kind == 4);
        // On a black surface, Invert turns exactly the painted pixels white. Each pixel is then
        // checked against `covers` at its centre (x + 0.5, y + 0.5). This includes rows whose
        // endpoints are given backwards or lie outside the 64 × 64 surface.
        Surface s(QSize(64, 64), 0x000000);
        s.drawMode = DrawMode::Invert;
        drawShape(s, shape);
        int painted = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool on = (s.image().pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
                QCOMPARE(on, shape.covers(x + 0.5, y + 0.5));
                painted += on;
            }
        // At least one pixel must be painted, so that a shape drawing nothing cannot pass.
        QVERIFY(painted > 0);
    }

    // A pen one cell wide on a cell centre, or on its bottom-right corner when shapes are
    // placed there, covers the reduction's pixel of that cell and no other; the marks about a
    // centre (pens 2 and 4) never cover it.
    void reductionPixel_data()
    {
        // offset moves the dot from the centre of cell (5, 7) by half a cell (4 canvas pixels) to
        // its bottom-right corner. placement is passed to `setPlacementOffset`. lands says whether
        // the reduction should pick up the dot as that cell's pixel.
        QTest::addColumn<double>("pen");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("placement");
        QTest::addColumn<bool>("lands");
        QTest::newRow("wide dot on the centre") << 8.0 << 0.0 << 0.0 << true;
        QTest::newRow("wide dot on the bottom-right corner") << 8.0 << 4.0 << 0.5 << true;
        QTest::newRow("box pen on the bottom-right corner") << 2.0 << 4.0 << 0.5 << true;
        // The pen 2 and pen 4 marks are checked under both placements and must never reach the
        // image.
        for (double placement : {0.0, 0.5}) {
            const QByteArray at = placement > 0 ? "corners" : "centres";
            QTest::newRow("pointer mark, shapes on the " + at) << 2.0 << 0.0 << placement << false;
            QTest::newRow("anchor mark, shapes on the " + at) << 4.0 << 0.0 << placement << false;
        }
    }
    void reductionPixel()
    {
        QFETCH(double, pen);
        QFETCH(double, offset);
        QFETCH(double, placement);
        QFETCH(bool, lands);
        ImageModel m(0xFF00FF);
        m.setPlacementOffset(placement);
        m.canvas.drawMode = DrawMode::Copy;
        m.canvas.foreColor = 0x0000FF;
        // Cell (5, 7): centre at canvas (44, 60).
        drawShape(m.canvas, dotShape(QPointF(44 + offset, 60 + offset), pen));
        // `commitpic` reduces the 256-pixel canvas to the 32 × 32 image. The loop below then
        // expects blue in pixel (5, 7) only, and the 0xFF00FF background everywhere else.
        m.commitpic();
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const bool painted = (m.image.image().pixel(i, j) & 0xFFFFFF) == 0x0000FF;
                QCOMPARE(painted, lands && i == 5 && j == 7);
            }
        // After the commit the canvas shows whole cells only.
        if (lands)
            QCOMPARE(m.canvas.image().pixel(40, 63) & 0xFFFFFF, 0x0000FFu);
    }

    // The rubber band a filled box leaves beside the box placed half a cell lower right: the
    // anchor column and row, pixels 3 to 6, inverted. It never reaches the image.
    void leftBandNeverReachesTheImage()
    {
        // The inverted filled box stands in for the rubber band. The copy box is drawn over it
        // half a cell lower right, so the band's edge pixels stay inverted on the canvas before
        // the commit.
        ImageModel m(0xFF00FF);
        m.setPlacementOffset(0.5);
        m.canvas.drawMode = DrawMode::Invert;
        drawShape(m.canvas, boxShape(QPointF(44, 60), QPointF(84, 92), 2, true));
        m.canvas.drawMode = DrawMode::Copy;
        m.canvas.foreColor = 0x0000FF;
        drawShape(m.canvas, boxShape(QPointF(48, 64), QPointF(88, 96), 2, true));
        m.commitpic();
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const bool inBox = i >= 5 && i <= 10 && j >= 7 && j <= 11;
                // The image must hold blue in cells 5 to 10 across and 7 to 11 down, and the
                // background everywhere else, so no inverted band pixel is sampled.
                QCOMPARE(m.image.image().pixel(i, j) & 0xFFFFFF, inBox ? 0x0000FFu : 0xFF00FFu);
            }
    }

    // A picture enlarged by the raster services (an icon stretched over the main window's icon
    // box) and scaled back into the image is the picture again, whatever the box's size and
    // whatever device pixel ratio the picture carries.
    void pictureScaledBackIntoTheImage_data()
    {
        // The box sides include 32, non-multiples of 32, odd sizes and sizes near 32 × 1.5 and 32
        // × 2. There is also one box at device pixel ratio 2 and one smaller than the image (16),
        // which is checked separately.
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("ratio");
        for (int side : {32, 33, 40, 47, 49, 50, 63, 64, 65, 81, 96, 100, 127, 200})
            QTest::addRow("box of %d pixels", side) << side << 1.0;
        QTest::newRow("box of 98 pixels at ratio 2") << 98 << 2.0;
        QTest::newRow("box of 16 pixels") << 16 << 1.0;
    }
    void pictureScaledBackIntoTheImage()
    {
        QFETCH(int, side);
        QFETCH(double, ratio);
        QImage icon(32, 32, QImage::Format_RGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                icon.setPixel(x, y, qRgb(x * 8, y * 8, (x + y) % 2 ? 200 : 40));
        Surface box(QSize(side, side));
        box.stretchFrom(icon, 0, 0, 32, 32, 0, 0, side, side, 0xCC0020);
        QImage picture = box.image().copy();
        // The device pixel ratio is set on the picture, and the expected result is the same as at
        // ratio 1.
        picture.setDevicePixelRatio(ratio);
        ImageModel m(0xFF00FF);
        m.setImageFromPicture(picture);
        const QImage got = m.image.image().convertToFormat(QImage::Format_RGB32);
        if (side >= 32) {
            QCOMPARE(got, icon);
        } else {
            // Enlarged from 16 pixels: each of the box's pixels fills two by two.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    QCOMPARE(got.pixel(x, y), picture.pixel(x / 2, y / 2));
        }
        // The canvas shows the image.
        QCOMPARE(m.canvas.image().pixel(31 * 8 + 7, 31 * 8 + 7), got.pixel(31, 31));
    }

    void copyCellsEitherOrder_data()
    {
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<QPoint>("last");
        QTest::newRow("top-left to bottom-right") << QPoint(3, 4) << QPoint(5, 6);
        QTest::newRow("bottom-right to top-left") << QPoint(5, 6) << QPoint(3, 4);
    }
    void copyCellsEitherOrder()
    {
        QFETCH(QPoint, first);
        QFETCH(QPoint, last);
        ImageModel m(0xFF00FF);
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                m.image.setPixel(i, j, QRgb(i * 8 << 8 | j * 8));
        m.redrawpic();
        // Cells 3 to 5 by 4 to 6 are three cells each way, returned as 24 × 24 canvas pixels
        // whichever corner comes first. The clip itself holds one pixel per cell: its top-left 3 ×
        // 3 are those cells, and the rest is the 0xFF00FF background.
        QCOMPARE(m.copyCells(first, last), QSize(24, 24));
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const QRgb expected = i < 3 && j < 3 ? QRgb((i + 3) * 8 << 8 | (j + 4) * 8) : 0xFF00FFu;
                QCOMPARE(m.clip.image().pixel(i, j) & 0xFFFFFF, expected);
            }
    }

    void toolSelection_data()
    {
        // The tool codes seen here are 16 for line, 32 for circle, 128 for paste and 512 for pick.
        // downButtons lists, in order, which of buttons 2 to 6 are down. help is the text the last
        // click returned.
        QTest::addColumn<QStringList>("clicks");  // key, then "d" (down after) or "u"
        QTest::addColumn<int>("curtool");
        QTest::addColumn<bool>("toolon");
        QTest::addColumn<QString>("downButtons");
        QTest::addColumn<QString>("help");
        QTest::newRow("line down") << QStringList{"doline", "d"} << 16 << true << "2" << "Line\\Box tool";
        QTest::newRow("line up: no tool") << QStringList{"doline", "d", "doline", "u"} << 16 << false << "" << "";
        QTest::newRow("circle") << QStringList{"docircle", "d"} << 32 << true << "3" << "Circle tool";
        // Releasing copy falls back to the line tool with button 2 down and returns empty help.
        // Releasing fill also falls back to line, but returns "Fill tool". Releasing line itself
        // leaves no tool on and no button down.
        QTest::newRow("copy up back to line") << QStringList{"docut", "d", "docut", "u"} << 16 << true << "2" << "";
        QTest::newRow("fill up keeps fill help") << QStringList{"dofill", "d", "dofill", "u"} << 16 << true << "2"
                                                 << "Fill tool";
        QTest::newRow("paste") << QStringList{"dopaste", "d"} << 128 << true << "5" << "Paste tool";
        QTest::newRow("pick leaves the group") << QStringList{"docircle", "d", "getcolr", "u"} << 512 << true << "3"
                                               << "Colour Pick tool";
    }
    void toolSelection()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, curtool);
        QFETCH(bool, toolon);
        QFETCH(QString, downButtons);
        QFETCH(QString, help);
        ToolSelection sel;
        EditState st;
        QString last;
        // The clicks list is read in pairs, so its length must be even.
        for (int i = 0; i < clicks.size(); i += 2)
            last = sel.clicked(clicks[i], clicks[i + 1] == "d", st);
        QCOMPARE(st.curtool, curtool);
        QCOMPARE(st.toolon, toolon);
        QString down;
        for (int b = 2; b <= 6; ++b)
            if (sel.isDown(b))
                down += QString::number(b);
        QCOMPARE(down, downButtons);
        QCOMPARE(last, help);
    }

    // Each pick stores the tool current before it in lasttool. After fill that is 256. The second
    // pick stores 512, because pick itself was then current.
    void pickRemembersTheToolBefore()
    {
        ToolSelection sel;
        EditState st;
        sel.clicked("dofill", true, st);
        sel.clicked("getcolr", false, st);
        QCOMPARE(st.lasttool, 256);
        sel.clicked("getcolr", false, st);
        QCOMPARE(st.lasttool, 512);
    }

    // The sizes are in the layout's own units. The checks pin each control by its edges relative
    // to the client area, the edit bar, the canvas and the magnifier, rather than by every
    // coordinate.
    void layout()
    {
        EditorLayoutInput in;
        in.client = QSizeF(6000, 5000);
        in.editbar = QRectF(0, 0, 2000, 400);
        in.canvas = QSizeF(3900, 3900);
        in.magnifier = QSizeF(1980, 1980);
        in.box = QSizeF(540, 540);
        in.boxLabelHeight = 200;
        in.shape1 = QSizeF(255, 255);
        in.maskbtn = QSizeF(960, 330);
        in.command1 = QSizeF(330, 330);
        in.ntoolbar = QSizeF(1200, 400);
        in.toolbar = QSizeF(400, 2400);
        in.label5Height = 200;
        in.swatch = QSizeF(240, 240);
        in.scrollHeight = 240;
        in.text5Height = 300;
        in.bottomLabelHeight = 250;
        const auto r = editorLayout(in);
        // The canvas sits at the left edge, just under the 400-high edit bar, at its own size.
        // Label3 starts at the canvas bottom: 400 + 3900 = 4300.
        QCOMPARE(r["editpic"], QRectF(0, 400, 3900, 3900));
        QCOMPARE(r["Label3"].topLeft(), QPointF(2535, 4300));
        // Shape1 ends 100 short of where maskbtn starts, with maskbtn flush against the client's
        // right edge: 6000 - 960 - 100. Shape1 is vertically centred in the edit bar at 200.
        // Command1 ends 100 left of Shape1.
        QCOMPARE(r["Shape1"].right(), 6000 - 960 - 100.0);
        QCOMPARE(r["Shape1"].center().y(), 200.0);
        QCOMPARE(r["maskbtn"].left(), r["Shape1"].right());
        QCOMPARE(r["Command1"].right(), r["Shape1"].left() - 100);
        // NToolbar is centred in the gap between the edit bar's right edge (2000) and Command1's
        // left edge.
        QCOMPARE(r["NToolbar"].center().x(), (2000 + r["Command1"].left()) / 2);
        QCOMPARE(r["Magnifypic"].topLeft(), QPointF(3900, 400));
        // thumb1, undopic and clipbuffer are chained leftward from the magnifier's right edge,
        // each ending where the next one begins. Text1 sits under clipbuffer.
        QCOMPARE(r["thumb1"].right(), r["Magnifypic"].right());
        QCOMPARE(r["undopic"].right(), r["thumb1"].left());
        QCOMPARE(r["clipbuffer"].right(), r["undopic"].left());
        QCOMPARE(r["Text1"].top(), r["clipbuffer"].bottom());
        // The toolbar starts 10 past the canvas's right edge (3900 + 10) and reaches the client's
        // bottom. Label5 starts 10 above the magnifier's bottom.
        QCOMPARE(r["Toolbar"].left(), 3910.0);
        QCOMPARE(r["Toolbar"].bottom(), 5000.0);
        QCOMPARE(r["Label5"].top(), r["Magnifypic"].bottom() - 10);
        QCOMPARE(r["curlcol"].left(), r["Toolbar"].right());
        QCOMPARE(r["curlcol"].top(), r["Text2"].bottom() + 25);
        // Both colour scroll bars end 25 short of the client's right edge, and currcol sits
        // directly under colscroll.
        QCOMPARE(r["colscroll"].right(), 6000 - 25.0);
        QCOMPARE(r["currcol"].top(), r["colscroll"].bottom());
        QCOMPARE(r["colscrolr"].right(), 6000 - 25.0);
        QCOMPARE(r["Text5"].left(), r["currcol"].left() + 20);
        QCOMPARE(r["Text5"].right(), 6000.0);
        QCOMPARE(r["Text4"].bottom(), 5000.0);
        // The window width is the canvas width plus the magnifier width: 3900 + 1980 = 5980.
        QCOMPARE(editorWindowSize(QSizeF(3900, 3900), QSizeF(1980, 1980), 400), QSizeF(5980, 3900 + 1400 + 15));
    }
};

QTEST_MAIN(TestEditorRules)
#include "tst_editorrules.moc"
