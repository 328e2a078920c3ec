// SPDX-License-Identifier: GPL-3.0-or-later
// Every drawing tool driven through the editor window by mouse events, the image read back.

#include "editorsession.h"
#include "settingsstore.h"

#include <QLineEdit>
#include <QScrollBar>

using namespace fern;
using namespace fern::test;

namespace {
// Plain 24-bit RGB with no alpha, to match the pixel values that the tests mask with 0xFFFFFF.
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kGreen = 0x008000;
}  // namespace

class TestEditorTools : public QObject, protected EditorSession {
    Q_OBJECT

    // Cells of the image that differ from the mask colour.
    QList<QPoint> paintedCells() const
    {
        // The scan goes row by row, top to bottom and left to right, so expected lists must be
        // written in that order, as lineLandsOnTheDraggedCells builds its row.
        QList<QPoint> out;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                if (imagePixel(i, j) != kMagenta)
                    out << QPoint(i, j);
        return out;
    }
    QImage blankImage() const
    {
        // Every cell is opaque magenta; the 0xFF000000 alpha makes it equal to images whose
        // pixel() returns opaque values, as in the undo comparisons.
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(0xFF000000u | kMagenta);
        return img;
    }
    void openWithNtDraw(const QString& ntdraw)
    {
        // The setting is written before open() so the editor starts with the chosen placement: "1"
        // puts points on cell centres and "0" half a cell off, as the data rows name them.
        writesetting(QStringLiteral("usentdraw"), ntdraw);
        open();
    }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void lineDotIsOneCell_data()
    {
        QTest::addColumn<QString>("ntdraw");
        QTest::addColumn<int>("button");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QPoint>("cell");
        // Placed on the cell's centre or on its bottom-right corner, the dot lands on the cell.
        QTest::newRow("cell centres, left") << "1" << int(Qt::LeftButton) << kBlue << QPoint(5, 7);
        QTest::newRow("cell centres, right") << "1" << int(Qt::RightButton) << kWhite << QPoint(5, 7);
        QTest::newRow("half a cell off, left") << "0" << int(Qt::LeftButton) << kBlue << QPoint(5, 7);
        QTest::newRow("half a cell off, right") << "0" << int(Qt::RightButton) << kWhite << QPoint(5, 7);
    }
    void lineDotIsOneCell()
    {
        QFETCH(QString, ntdraw);
        QFETCH(int, button);
        QFETCH(QRgb, colour);
        QFETCH(QPoint, cell);
        openWithNtDraw(ntdraw);
        move(cellPos(5, 7));
        move(cellPos(5, 7));  // the pointer mark is on the canvas when the press comes
        // Both placements must land the dot on cell (5, 7) itself: the left button draws blue and
        // the right button white.
        click(cellPos(5, 7), Qt::MouseButton(button));
        QCOMPARE(paintedCells(), QList<QPoint>{cell});
        QCOMPARE(imagePixel(cell.x(), cell.y()), colour);
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
        // The undo picture is taken before the action, so it still holds the blank image.
        QVERIFY(ed->model.undo.image() == blankImage());
        // The canvas shows whole cells after the action.
        QCOMPARE(canvasPixel(8 * cell.x(), 8 * cell.y()), colour);
        QCOMPARE(canvasPixel(8 * cell.x() + 7, 8 * cell.y() + 7), colour);
        // Canvas x 48 is the first pixel of cell 6, which stays magenta: for cell (5, 7) the dot
        // covers canvas x 40 to 47 only.
        QCOMPARE(canvasPixel(8 * cell.x() + 8, 8 * cell.y()), kMagenta);
        // The pen colour follows the button last used, so a right-button dot leaves the pen white.
        QCOMPARE(ed->session.penColour(), colour);
    }

    void lineLandsOnTheDraggedCells_data()
    {
        QTest::addColumn<QString>("ntdraw");
        QTest::addColumn<int>("shift");
        QTest::newRow("cell centres") << "1" << 0;
        QTest::newRow("half a cell off") << "0" << 0;
    }
    void lineLandsOnTheDraggedCells()
    {
        QFETCH(QString, ntdraw);
        QFETCH(int, shift);
        openWithNtDraw(ntdraw);
        // A drag through three points along row 10 draws one line from cell 2 to cell 12.
        drag({cellPos(2, 10), cellPos(6, 10), cellPos(12, 10)});
        QList<QPoint> row;
        // Expected are the 11 cells (2, 10) to (12, 10); shift is 0 in both rows, so the cells
        // dragged over are exactly those painted.
        for (int i = 2; i <= 12; ++i)
            row << QPoint(i + shift, 10 + shift);
        QCOMPARE(paintedCells(), row);
        // A diagonal drag over 3 cells each way paints the 4 cells (20, 20) to (23, 23), added to
        // the earlier line.
        drag({cellPos(20, 20), cellPos(23, 23)});
        for (int k = 0; k <= 3; ++k)
            QCOMPARE(imagePixel(20 + k + shift, 20 + k + shift), kBlue);
    }

    void rightButtonLeavesThePenRight()
    {
        open();
        click(cellPos(1, 1), Qt::RightButton);
        QCOMPARE(ed->session.penColour(), kWhite);
        // Once the colour bar is moved, the pen follows it again and no longer keeps the right
        // button's white.
        ed->colscroll->setValue(12);
        QCOMPARE(ed->session.penColour(), kRed);
    }

    void circleAboutTheCurrentCell_data()
    {
        QTest::addColumn<QString>("ntdraw");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QRgb>("centre");
        QTest::addColumn<int>("shift");
        // The centre column says what lands on cell (5, 3): magenta for an outline, blue (left
        // colour) for Ctrl fill and white (right colour) for Alt fill.
        QTest::newRow("outline, cell centres") << "1" << int(Qt::NoModifier) << kMagenta << 0;
        QTest::newRow("outline, half a cell off") << "0" << int(Qt::NoModifier) << kMagenta << 0;
        QTest::newRow("filled") << "1" << int(Qt::ControlModifier) << kBlue << 0;
        QTest::newRow("colour filled") << "1" << int(Qt::AltModifier) << kWhite << 0;
        QTest::newRow("colour filled, half a cell off") << "0" << int(Qt::AltModifier) << kWhite << 0;
    }
    void circleAboutTheCurrentCell()
    {
        QFETCH(QString, ntdraw);
        QFETCH(int, mods);
        QFETCH(QRgb, centre);
        QFETCH(int, shift);
        openWithNtDraw(ntdraw);
        trigger("mnuEditCircle");
        // The circle menu entry sets curtool to 32, the value colourPick later expects to be
        // restored after a pick.
        QCOMPARE(ed->state.curtool, 32);
        press(cellPos(2, 2), Qt::LeftButton, Qt::KeyboardModifiers(mods));
        move(cellPos(4, 3));
        move(cellPos(5, 3));
        // The band: radius 4 cells (32 pixels) about the centre of cell (5, 3), canvas (44, 28).
        QCOMPARE(canvasPixel(44 + 32, 28), 0x00FF00u);
        QCOMPARE(canvasPixel(44, 28 + 32), 0x00FF00u);
        // The left edge of the band reaches one pixel further than the right, at 44 - 33 = 11.
        QCOMPARE(canvasPixel(44 - 33, 28), 0x00FF00u);
        // 44 + 36 = 80 lies beyond the band, so the canvas keeps its magenta there.
        QCOMPARE(canvasPixel(44 + 36, 28), kMagenta);
        // Canvas x 74 lies inside the circle: the band colour shows there only for the filled
        // modes, not for the outline.
        QCOMPARE(canvasPixel(44 + 30, 28) == 0x00FF00u, mods != int(Qt::NoModifier));
        // The readouts are anchor minus current cell: 2 - 5 = -3 and 2 - 3 = -1.
        QCOMPARE(label("Label1"), QStringLiteral("CX=-3"));
        QCOMPARE(label("Label2"), QStringLiteral("CY=-1"));
        // Releasing commits the circle: cells (9, 3), (1, 3) and (5, 7) lie 4 cells from the
        // centre (5, 3) and are drawn in blue.
        release(cellPos(5, 3));
        const QPoint d(shift, shift);
        for (QPoint ring : {QPoint(9, 3), QPoint(1, 3), QPoint(5, 7)})
            QCOMPARE(imagePixel(ring.x() + d.x(), ring.y() + d.y()), kBlue);
        QCOMPARE(imagePixel(5 + shift, 3 + shift), centre);
        // Cell (11, 3) lies 6 cells from the centre, outside the radius, so it stays magenta.
        QCOMPARE(imagePixel(11 + shift, 3 + shift), kMagenta);
        QCOMPARE(imagePixel(0, 0), kMagenta);
    }

    // A box lands whole on the cells from the anchor to the current cell, whichever way it is
    // dragged and at either placement: the outline in the colour of the button released, the
    // inside as the modifier says. The pointer mark is on the canvas when the press comes.
    void boxesLandOnTheDraggedCells_data()
    {
        QTest::addColumn<QString>("ntdraw");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRgb>("outline");
        QTest::addColumn<QRgb>("inside");
        const int left = int(Qt::LeftButton), right = int(Qt::RightButton);
        const int shift = int(Qt::ShiftModifier), ctrl = int(Qt::ControlModifier), alt = int(Qt::AltModifier);
        // From a to b is a 5 x 5 block of cells; reversed corners must give the same box.
        const QPoint a(12, 10), b(16, 14);
        for (const char* nt : {"0", "1"}) {
            QTest::addRow("hollow, usentdraw %s", nt) << nt << shift << left << a << b << kBlue << kMagenta;
            QTest::addRow("hollow up and left, usentdraw %s", nt) << nt << shift << left << b << a << kBlue << kMagenta;
            QTest::addRow("hollow, right button, usentdraw %s", nt) << nt << shift << right << a << b << kWhite << kMagenta;
            // With one column, x0 equals x1, so every cell counts as edge and the whole column
            // takes the outline colour.
            QTest::addRow("hollow, one column, usentdraw %s", nt)
                << nt << shift << left << QPoint(5, 3) << QPoint(5, 9) << kBlue << kMagenta;
            QTest::addRow("filled, usentdraw %s", nt) << nt << ctrl << left << a << b << kBlue << kBlue;
            QTest::addRow("filled up and right, usentdraw %s", nt)
                << nt << ctrl << left << QPoint(12, 14) << QPoint(16, 10) << kBlue << kBlue;
            QTest::addRow("colour filled, usentdraw %s", nt) << nt << alt << left << a << b << kBlue << kWhite;
            QTest::addRow("colour filled up and left, usentdraw %s", nt) << nt << alt << left << b << a << kBlue << kWhite;
        }
    }
    void boxesLandOnTheDraggedCells()
    {
        QFETCH(QString, ntdraw);
        QFETCH(int, mods);
        QFETCH(int, button);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRgb, outline);
        QFETCH(QRgb, inside);
        openWithNtDraw(ntdraw);
        move(cellPos(from.x(), from.y()));
        move(cellPos(from.x(), from.y()));
        press(cellPos(from.x(), from.y()), Qt::MouseButton(button), Qt::KeyboardModifiers(mods));
        // The midpoint move makes the box follow the pointer through an intermediate size before
        // reaching the final corner.
        move(cellPos((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        move(cellPos(to.x(), to.y()));
        release(cellPos(to.x(), to.y()), Qt::MouseButton(button));

        // The corners are normalised, so a drag up and left, or up and right, expects the same
        // rectangle as one down and right.
        const int x0 = std::min(from.x(), to.x()), x1 = std::max(from.x(), to.x());
        const int y0 = std::min(from.y(), to.y()), y1 = std::max(from.y(), to.y());
        QImage expected = blankImage();
        for (int j = y0; j <= y1; ++j)
            for (int i = x0; i <= x1; ++i) {
                const bool edge = i == x0 || i == x1 || j == y0 || j == y1;
                // Edge cells take the outline colour and inner cells the inside colour; for a
                // hollow box the inside stays magenta.
                expected.setPixel(i, j, 0xFF000000u | (edge ? outline : inside));
            }
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                QVERIFY2(imagePixel(i, j) == (expected.pixel(i, j) & 0xFFFFFF),
                         qPrintable(QStringLiteral("cell %1,%2 is %3").arg(i).arg(j).arg(imagePixel(i, j), 6, 16, QChar('0'))));
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));

        // The saved file holds the same picture.
        const QString path = env->path(QStringLiteral("box.bmp"));
        dialogs->fileAnswers.enqueue(path);
        trigger("mnuFileSaveAs");
        // The saved file is read back and converted to RGB32, so the comparison with the expected
        // image does not depend on the depth it was saved in.
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(32, 32));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), expected);
    }

    // A click without moving draws the box with the wider pen, and a small jitter within the
    // cell is a move, not a click; either way the box is the one cell under the pointer.
    void boxClickAndJitter_data()
    {
        QTest::addColumn<QString>("ntdraw");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("jitter");
        for (const char* nt : {"0", "1"})
            for (int mods : {int(Qt::ShiftModifier), int(Qt::ControlModifier), int(Qt::AltModifier)}) {
                QTest::addRow("click, modifier %x, usentdraw %s", mods, nt) << nt << mods << 0;
                QTest::addRow("jitter of 2 pixels, modifier %x, usentdraw %s", mods, nt) << nt << mods << 2;
            }
    }
    void boxClickAndJitter()
    {
        QFETCH(QString, ntdraw);
        QFETCH(int, mods);
        QFETCH(int, jitter);
        openWithNtDraw(ntdraw);
        // canvasPos takes cell units, so 9.6 and 6.6 lie inside cell (9, 6).
        const QPoint at = canvasPos(9.6, 6.6);  // cell (9, 6), 3 pixels from its right and lower edges
        move(at);
        move(at);
        press(at, Qt::LeftButton, Qt::KeyboardModifiers(mods));
        // A 2-pixel jitter moves a quarter of a cell, to about 9.85 and 6.85, which is still cell
        // (9, 6).
        if (jitter) {
            move(at + QPoint(jitter, 0));
            move(at + QPoint(jitter, jitter));
        }
        release(at + QPoint(jitter, jitter));
        // Only the jitter counts as pointer movement; both ways the box shrinks to the one cell.
        QCOMPARE(ed->session.pointerMoved(), jitter != 0);
        QCOMPARE(paintedCells(), QList<QPoint>{QPoint(9, 6)});
        QCOMPARE(imagePixel(9, 6), kBlue);
    }

    // The boxes leave their rubber band on the canvas; wherever the box lands, no inverted
    // colour may reach the image.
    void bandsNeverReachTheImage_data()
    {
        QTest::addColumn<QString>("ntdraw");
        QTest::addColumn<int>("mods");
        for (const char* nt : {"0", "1"}) {
            QTest::addRow("hollow, usentdraw %s", nt) << nt << int(Qt::ShiftModifier);
            QTest::addRow("filled, usentdraw %s", nt) << nt << int(Qt::ControlModifier);
            QTest::addRow("colour filled, usentdraw %s", nt) << nt << int(Qt::AltModifier);
        }
    }
    void bandsNeverReachTheImage()
    {
        QFETCH(QString, ntdraw);
        QFETCH(int, mods);
        openWithNtDraw(ntdraw);
        // Three boxes drag from (7, 7) in different directions on one image; any colour other than
        // magenta, blue or white means an inverted band colour reached the image.
        for (QPoint to : {QPoint(12, 9), QPoint(2, 3), QPoint(7, 20)}) {
            move(cellPos(7, 7));
            move(cellPos(7, 7));
            drag({cellPos(7, 7), cellPos(9, 8), to}, Qt::LeftButton, Qt::KeyboardModifiers(mods));
        }
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const QRgb c = imagePixel(i, j);
                QVERIFY2(c == kMagenta || c == kBlue || c == kWhite, qPrintable(QString("cell %1,%2").arg(i).arg(j)));
            }
    }

    void copyEitherDirectionAndOneCell_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("cells");
        // The expected rectangle is the span of both corners, inclusive: (3, 4) to (6, 5) is 4 x 2
        // cells, in either direction.
        QTest::newRow("top-left to bottom-right") << QPoint(3, 4) << QPoint(6, 5) << QRect(3, 4, 4, 2);
        QTest::newRow("bottom-right to top-left") << QPoint(6, 5) << QPoint(3, 4) << QRect(3, 4, 4, 2);
        QTest::newRow("one cell") << QPoint(5, 5) << QPoint(5, 5) << QRect(5, 5, 1, 1);
    }
    void copyEitherDirectionAndOneCell()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, cells);
        open();
        QList<QPair<QPoint, QRgb>> pixels;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                pixels.append({QPoint(i, j), qRgb(i * 8, j * 8, 99) & 0xFFFFFF});
        paintImage(pixels);
        const QImage before = ed->model.image.image().copy();
        trigger("mnuEditCut");
        // The cut entry selects the copy tool, which sets curtool to 64 and names itself in Text5.
        QCOMPARE(ed->state.curtool, 64);
        QCOMPARE(ed->Text5->text(), QStringLiteral("Copy tool"));
        move(cellPos(from.x(), from.y()));
        move(cellPos(from.x(), from.y()));
        drag({cellPos(from.x(), from.y()), cellPos(to.x(), to.y())});
        // The clip size is kept in canvas pixels at 8 per cell: 4 x 2 cells give 32 x 16.
        QCOMPARE(ed->state.clipw, 8 * cells.width());
        QCOMPARE(ed->state.cliph, 8 * cells.height());
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                // The copied cells sit at the clip's top-left corner and the rest of the clip is
                // magenta.
                const QRgb expected = i < cells.width() && j < cells.height()
                                          ? before.pixel(cells.x() + i, cells.y() + j) & 0xFFFFFF
                                          : kMagenta;
                QCOMPARE(ed->model.clip.image().pixel(i, j) & 0xFFFFFF, expected);
            }
        // The image does not change, and the undo picture equals it.
        QVERIFY(imageIs(before));
        QVERIFY(ed->model.undo.image() == ed->model.image.image());
    }

    void pastePreviewsThenPutsDown()
    {
        open();
        paintImage({{QPoint(3, 3), kRed}, {QPoint(4, 3), kGreen}});
        // The drag copies the two cells (3, 3) and (4, 3), red then green.
        trigger("docut");
        drag({cellPos(3, 3), cellPos(4, 3)});
        trigger("dopaste");
        // The paste tool sets curtool to 128.
        QCOMPARE(ed->state.curtool, 128);
        press(cellPos(10, 20));
        move(cellPos(14, 21));
        move(cellPos(15, 21));
        // The preview is on the screen only: the canvas keeps its drawing.
        QCOMPARE(canvasPixel(15 * 8 + 1, 21 * 8 + 1), kMagenta);
        const QImage shown = ed->editpic->grab(ed->editpic->contentsRect()).toImage();
        // The grab reads what the widget shows: x = 15 * 8 - 4 + 1 = 117 is inside the red half of
        // the preview, which is centred half a cell left of cell 15.
        QCOMPARE(shown.pixel(15 * 8 - 4 + 1, 21 * 8 + 1) & 0xFFFFFF, kRed);
        release(cellPos(15, 21));
        // Two cells wide: centred on the pointer's cell, half a cell off the grid; the
        // reduction reads each cell at its bottom-right corner and puts the pair on cells 14
        // and 15.
        QCOMPARE(imagePixel(14, 21), kRed);
        QCOMPARE(imagePixel(15, 21), kGreen);
        // Pasting leaves the source cells as they were.
        QCOMPARE(imagePixel(3, 3), kRed);
        QCOMPARE(imagePixel(16, 21), kMagenta);
        QCOMPARE(imagePixel(13, 21), kMagenta);
        QCOMPARE(imagePixel(10, 20), kMagenta);
    }

    void pasteBeforeAnyCopyPastesNothing()
    {
        open();
        trigger("dopaste");
        drag({cellPos(10, 10), cellPos(12, 12)});
        // With nothing copied, the paste drag leaves the image blank.
        QVERIFY(imageIs(blankImage()));
    }

    void fillKeepsToEdgesReplacementTakesAll_data()
    {
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("bothRegions");
        QTest::newRow("fill") << int(Qt::NoModifier) << false;
        QTest::newRow("colour replacement (Ctrl)") << int(Qt::ControlModifier) << true;
    }
    void fillKeepsToEdgesReplacementTakesAll()
    {
        QFETCH(int, mods);
        QFETCH(bool, bothRegions);
        open();
        // Two green regions that touch only at a corner, both walled in by red.
        QList<QPair<QPoint, QRgb>> px;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                px.append({QPoint(i, j), kRed});
        for (int j = 2; j < 6; ++j)
            for (int i = 2; i < 6; ++i)
                px.append({QPoint(i, j), kGreen});
        for (int j = 6; j < 9; ++j)
            for (int i = 6; i < 9; ++i)
                px.append({QPoint(i, j), kGreen});
        paintImage(px);
        const QImage before = ed->model.image.image().copy();
        trigger("dofill");
        QCOMPARE(ed->state.curtool, 256);
        move(cellPos(3, 3));
        move(cellPos(3, 3));
        // A plain fill stops at the diagonal-only touch, so only the first square turns blue; Ctrl
        // replaces the colour everywhere in the image, so both squares do.
        click(cellPos(3, 3), Qt::LeftButton, Qt::KeyboardModifiers(mods));
        QCOMPARE(imagePixel(2, 2), kBlue);
        QCOMPARE(imagePixel(5, 5), kBlue);
        QCOMPARE(imagePixel(6, 6), bothRegions ? kBlue : kGreen);
        QCOMPARE(imagePixel(8, 8), bothRegions ? kBlue : kGreen);
        QCOMPARE(imagePixel(0, 0), kRed);
        // Cell (6, 5) is red and borders both squares; no mode may change it.
        QCOMPARE(imagePixel(6, 5), kRed);
        // The undo picture is the image as it was before the fill.
        QVERIFY(ed->model.undo.image() == before);
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
    }

    void fillLeftOfTheFirstColumnChangesNothing()
    {
        open();
        paintImage({{QPoint(0, 5), kGreen}});
        const QImage before = ed->model.image.image().copy();
        trigger("dofill");
        // As the test name says, a point a quarter of a cell into the canvas counts as left of the
        // first column; the green cell (0, 5) on that row shows that a fill there would have
        // changed something.
        click(canvasPos(0.25, 5.75));
        QVERIFY(imageIs(before));
        QVERIFY(ed->model.undo.image() == before);
    }

    void colourPick_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
    }
    void colourPick()
    {
        QFETCH(int, button);
        open();
        paintImage({{QPoint(7, 8), kGreen}});
        trigger("docircle");
        // The pick is chosen with the circle tool active, so the circle is recorded in lasttool as
        // 32.
        trigger("getcolr");
        QCOMPARE(ed->state.lasttool, 32);
        QCOMPARE(ed->Text5->text(), QStringLiteral("Colour Pick tool"));
        // The colour is taken where the button is pressed: (7, 8) is green, while the release cell
        // (12, 12) is magenta.
        press(cellPos(7, 8), Qt::MouseButton(button));
        move(cellPos(12, 12));
        release(cellPos(12, 12), Qt::MouseButton(button));
        const bool left = button == int(Qt::LeftButton);
        QCOMPARE(swatch(left ? "curlcol" : "currcol"), QColor::fromRgb(kGreen));
        // A left pick sets the left colour and the pen; a right pick sets the right colour and
        // leaves the pen white.
        QCOMPARE(ed->session.penColour(), left ? kGreen : kWhite);
        QCOMPARE(label("Label3"), QStringLiteral("LC=1"));
        QCOMPARE(label("Label4"), QStringLiteral("RC=15"));
        // After one pick, the tool goes back to the circle and stays on; the image is untouched
        // and still Not Modified.
        QCOMPARE(ed->state.curtool, 32);
        QVERIFY(ed->state.toolon);
        QCOMPARE(label("infoline"), QStringLiteral("Not Modified"));
        QVERIFY(ed->model.undo.image() == ed->model.image.image());
        QCOMPARE(imagePixel(7, 8), kGreen);
        QCOMPARE(imagePixel(12, 12), kMagenta);
    }

    // A pick left of the first column takes no colour, and the tool goes back all the same.
    void pickOutsideTheImageGoesBack_data() { colourPick_data(); }
    void pickOutsideTheImageGoesBack()
    {
        QFETCH(int, button);
        open();
        trigger("docircle");
        trigger("getcolr");
        click(canvasPos(0.25, 5.75), Qt::MouseButton(button));
        // Neither colour changes: left stays blue and right stays white.
        QCOMPARE(ed->session.leftColour(), kBlue);
        QCOMPARE(ed->session.rightColour(), kWhite);
        QCOMPARE(swatch("curlcol"), QColor::fromRgb(kBlue));
        QCOMPARE(ed->state.curtool, 32);
        QVERIFY(ed->action("docircle")->isChecked());
        QVERIFY(imageIs(blankImage()));
        // The circle tool draws again: radius 2 about cell (12, 10).
        drag({cellPos(10, 10), cellPos(12, 10)});
        // Cell (14, 10) is 2 cells right of the centre (12, 10), on the ring; the outline leaves
        // the centre magenta.
        QCOMPARE(imagePixel(14, 10), kBlue);
        QCOMPARE(imagePixel(12, 10), kMagenta);
    }

    void pickButtonTwiceKeepsPicking()
    {
        open();
        paintImage({{QPoint(2, 2), kRed}});
        trigger("getcolr");
        trigger("getcolr");
        // A second press of the pick button records the pick itself (512) as the last tool, so
        // each pick returns to picking.
        QCOMPARE(ed->state.lasttool, 512);
        click(cellPos(2, 2));
        QCOMPARE(ed->session.leftColour(), kRed);
        QCOMPARE(ed->state.curtool, 512);
        // Picking the blank cell (20, 20) takes magenta, and neither pick draws anything.
        click(cellPos(20, 20));
        QCOMPARE(ed->session.leftColour(), kMagenta);
        QCOMPARE(paintedCells(), QList<QPoint>{QPoint(2, 2)});
    }

    void twoModifiersKeepThePreviousOne()
    {
        open();
        // Shift alone sets keymode 1, a hollow box.
        drag({cellPos(2, 2), cellPos(6, 6)}, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(ed->state.keymode, 1);
        const QImage hollow = ed->model.image.image().copy();
        // The image is cleared to magenta between drags, so each drag is compared with a fresh
        // image.
        ed->model.reset(kMagenta);
        // With Shift and Ctrl held together, keymode stays 1 and the same hollow box is drawn.
        drag({cellPos(2, 2), cellPos(6, 6)}, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(ed->state.keymode, 1);
        QVERIFY(imageIs(hollow));
        drag({cellPos(2, 2), cellPos(6, 6)}, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(ed->state.keymode, 2);
    }

    void dragReadouts()
    {
        open();
        press(cellPos(4, 4));
        move(cellPos(7, 4));
        // The readouts are press cell minus current cell: 4 - 7 = -3 and 4 - 4 = 0; after the move
        // to (2, 1), 4 - 2 = 2 and 4 - 1 = 3.
        QCOMPARE(label("Label1"), QStringLiteral("CX=-3"));
        QCOMPARE(label("Label2"), QStringLiteral("CY=0"));
        move(cellPos(2, 1));
        QCOMPARE(label("Label1"), QStringLiteral("CX=2"));
        QCOMPARE(label("Label2"), QStringLiteral("CY=3"));
        release(cellPos(2, 1));
    }

    void noToolNoChange()
    {
        open();
        trigger("doline");  // clicked up: no tool
        QVERIFY(!ed->state.toolon);
        QVERIFY(!ed->action("doline")->isChecked());
        // With no tool on, neither a drag nor a right click changes the image or the modified
        // state.
        drag({cellPos(3, 3), cellPos(9, 9)});
        click(cellPos(12, 12), Qt::RightButton);
        QVERIFY(imageIs(blankImage()));
        QCOMPARE(label("infoline"), QStringLiteral("Not Modified"));
    }

    void undoPictureHoldsTheImageBeforeTheAction()
    {
        open();
        click(cellPos(1, 1));
        const QImage afterFirst = ed->model.image.image().copy();
        click(cellPos(2, 2));
        // The undo picture holds the image as it was just before the second click, not the blank
        // start.
        QVERIFY(ed->model.undo.image() == afterFirst);
        // Half a cell off (the default), each dot still lands on its own cell.
        QCOMPARE(paintedCells(), (QList<QPoint>{QPoint(1, 1), QPoint(2, 2)}));
    }
};

QTEST_MAIN(TestEditorTools)
#include "tst_editortools.moc"
