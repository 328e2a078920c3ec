// Every drawing tool driven through the editor window by mouse events, the image read back.

#include "editorsession.h"
#include "settingsstore.h"

#include <QLineEdit>
#include <QScrollBar>

using namespace fern;
using namespace fern::test;

namespace {
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kGreen = 0x008000;
}  // namespace

class TestEditorTools : public QObject, protected EditorSession {
    Q_OBJECT

    // Cells of the image that differ from the mask colour.
    QList<QPoint> paintedCells() const
    {
        QList<QPoint> out;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                if (imagePixel(i, j) != kMagenta)
                    out << QPoint(i, j);
        return out;
    }
    QImage blankImage() const
    {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(0xFF000000u | kMagenta);
        return img;
    }
    void openWithNtDraw(const QString& ntdraw)
    {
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
        QTest::newRow("cell centres, left") << "1" << int(Qt::LeftButton) << kBlue;
        QTest::newRow("cell centres, right") << "1" << int(Qt::RightButton) << kWhite;
        QTest::newRow("half a cell off, left") << "0" << int(Qt::LeftButton) << kBlue;
        QTest::newRow("half a cell off, right") << "0" << int(Qt::RightButton) << kWhite;
    }
    void lineDotIsOneCell()
    {
        QFETCH(QString, ntdraw);
        QFETCH(int, button);
        QFETCH(QRgb, colour);
        openWithNtDraw(ntdraw);
        move(cellPos(5, 7));
        move(cellPos(5, 7));  // the pointer mark is on the canvas when the press comes
        click(cellPos(5, 7), Qt::MouseButton(button));
        QCOMPARE(paintedCells(), QList<QPoint>{QPoint(5, 7)});
        QCOMPARE(imagePixel(5, 7), colour);
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
        QVERIFY(ed->model.undo.image() == blankImage());
        // The canvas shows whole cells after the action.
        QCOMPARE(canvasPixel(40, 56), colour);
        QCOMPARE(canvasPixel(47, 63), colour);
        QCOMPARE(canvasPixel(48, 56), kMagenta);
        QCOMPARE(ed->session.penColour(), colour);
    }

    void lineLandsOnTheDraggedCells_data()
    {
        QTest::addColumn<QString>("ntdraw");
        QTest::newRow("cell centres") << "1";
        QTest::newRow("half a cell off") << "0";
    }
    void lineLandsOnTheDraggedCells()
    {
        QFETCH(QString, ntdraw);
        openWithNtDraw(ntdraw);
        drag({cellPos(2, 10), cellPos(6, 10), cellPos(12, 10)});
        QList<QPoint> row;
        for (int i = 2; i <= 12; ++i)
            row << QPoint(i, 10);
        QCOMPARE(paintedCells(), row);
        drag({cellPos(20, 20), cellPos(23, 23)});
        for (int k = 0; k <= 3; ++k)
            QCOMPARE(imagePixel(20 + k, 20 + k), kBlue);
    }

    void rightButtonLeavesThePenRight()
    {
        open();
        click(cellPos(1, 1), Qt::RightButton);
        QCOMPARE(ed->session.penColour(), kWhite);
        ed->colscroll->setValue(12);
        QCOMPARE(ed->session.penColour(), kRed);
    }

    void circleAboutTheCurrentCell_data()
    {
        QTest::addColumn<QString>("ntdraw");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QRgb>("centre");
        QTest::newRow("outline, cell centres") << "1" << int(Qt::NoModifier) << kMagenta;
        QTest::newRow("outline, half a cell off") << "0" << int(Qt::NoModifier) << kMagenta;
        QTest::newRow("filled") << "1" << int(Qt::ControlModifier) << kBlue;
        QTest::newRow("colour filled") << "1" << int(Qt::AltModifier) << kWhite;
    }
    void circleAboutTheCurrentCell()
    {
        QFETCH(QString, ntdraw);
        QFETCH(int, mods);
        QFETCH(QRgb, centre);
        openWithNtDraw(ntdraw);
        trigger("mnuEditCircle");
        QCOMPARE(ed->state.curtool, 32);
        press(cellPos(2, 2), Qt::LeftButton, Qt::KeyboardModifiers(mods));
        move(cellPos(4, 3));
        move(cellPos(5, 3));
        // The band: radius 4 cells (32 pixels) about the centre of cell (5, 3), canvas (44, 28).
        QCOMPARE(canvasPixel(44 + 32, 28), 0x00FF00u);
        QCOMPARE(canvasPixel(44, 28 + 32), 0x00FF00u);
        QCOMPARE(canvasPixel(44 - 33, 28), 0x00FF00u);
        QCOMPARE(canvasPixel(44 + 36, 28), kMagenta);
        QCOMPARE(canvasPixel(44 + 30, 28) == 0x00FF00u, mods != int(Qt::NoModifier));
        QCOMPARE(label("Label1"), QStringLiteral("CX=-3"));
        QCOMPARE(label("Label2"), QStringLiteral("CY=-1"));
        release(cellPos(5, 3));
        for (QPoint ring : {QPoint(9, 3), QPoint(1, 3), QPoint(5, 7)})
            QCOMPARE(imagePixel(ring.x(), ring.y()), kBlue);
        QCOMPARE(imagePixel(5, 3), centre);
        QCOMPARE(imagePixel(10, 3), kMagenta);
        // The anchor's mark never reaches the image.
        QCOMPARE(imagePixel(2, 2), centre == kMagenta ? kMagenta : imagePixel(2, 2));
        QCOMPARE(imagePixel(0, 0), kMagenta);
    }

    void boxesFromTheLineTool_data()
    {
        QTest::addColumn<int>("mods");
        QTest::addColumn<QRgb>("inside");
        QTest::newRow("filled (Ctrl)") << int(Qt::ControlModifier) << kBlue;
        QTest::newRow("colour filled (Alt)") << int(Qt::AltModifier) << kWhite;
    }
    void boxesFromTheLineTool()
    {
        QFETCH(int, mods);
        QFETCH(QRgb, inside);
        openWithNtDraw("1");
        press(cellPos(4, 4), Qt::LeftButton, Qt::KeyboardModifiers(mods));
        move(cellPos(10, 10));
        // The band inverts the whole rectangle from centre to centre.
        QCOMPARE(canvasPixel(40, 40), 0x00FF00u);
        QCOMPARE(canvasPixel(84, 84), 0x00FF00u);
        QCOMPARE(canvasPixel(90, 40), kMagenta);
        release(cellPos(10, 10));
        // Cells whose pixel (6, 6) the box covers: 4 to 9 across and down; the thin outline
        // runs through the cell centres, so every one of them shows the inside colour.
        QCOMPARE(imagePixel(4, 4), inside);
        QCOMPARE(imagePixel(9, 9), inside);
        QCOMPARE(imagePixel(6, 7), inside);
        QCOMPARE(imagePixel(10, 10), kMagenta);
        QCOMPARE(imagePixel(3, 4), kMagenta);
    }

    void copyEitherDirectionAndOneCell_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("cells");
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
        QCOMPARE(ed->state.curtool, 64);
        QCOMPARE(ed->Text5->text(), QStringLiteral("Copy tool"));
        move(cellPos(from.x(), from.y()));
        move(cellPos(from.x(), from.y()));
        drag({cellPos(from.x(), from.y()), cellPos(to.x(), to.y())});
        QCOMPARE(ed->state.clipw, 8 * cells.width());
        QCOMPARE(ed->state.cliph, 8 * cells.height());
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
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
        trigger("docut");
        drag({cellPos(3, 3), cellPos(4, 3)});
        trigger("dopaste");
        QCOMPARE(ed->state.curtool, 128);
        press(cellPos(10, 20));
        move(cellPos(14, 21));
        move(cellPos(15, 21));
        // The preview is on the screen only: the canvas keeps its drawing.
        QCOMPARE(canvasPixel(15 * 8 + 1, 21 * 8 + 1), kMagenta);
        const QImage shown = ed->editpic->grab(ed->editpic->contentsRect()).toImage();
        QCOMPARE(shown.pixel(15 * 8 - 4 + 1, 21 * 8 + 1) & 0xFFFFFF, kRed);
        release(cellPos(15, 21));
        // Two cells wide: centred on the pointer's cell, half a cell left; the reduction
        // puts the pair on cells 14 and 15.
        QCOMPARE(imagePixel(14, 21), kRed);
        QCOMPARE(imagePixel(15, 21), kGreen);
        QCOMPARE(imagePixel(3, 3), kRed);
        QCOMPARE(imagePixel(16, 21), kMagenta);
        QCOMPARE(imagePixel(10, 20), kMagenta);
    }

    void pasteBeforeAnyCopyPastesNothing()
    {
        open();
        trigger("dopaste");
        drag({cellPos(10, 10), cellPos(12, 12)});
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
        click(cellPos(3, 3), Qt::LeftButton, Qt::KeyboardModifiers(mods));
        QCOMPARE(imagePixel(2, 2), kBlue);
        QCOMPARE(imagePixel(5, 5), kBlue);
        QCOMPARE(imagePixel(6, 6), bothRegions ? kBlue : kGreen);
        QCOMPARE(imagePixel(8, 8), bothRegions ? kBlue : kGreen);
        QCOMPARE(imagePixel(0, 0), kRed);
        QCOMPARE(imagePixel(6, 5), kRed);
        QVERIFY(ed->model.undo.image() == before);
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
    }

    void fillLeftOfTheFirstColumnChangesNothing()
    {
        open();
        paintImage({{QPoint(0, 5), kGreen}});
        const QImage before = ed->model.image.image().copy();
        trigger("dofill");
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
        trigger("getcolr");
        QCOMPARE(ed->state.lasttool, 32);
        QCOMPARE(ed->Text5->text(), QStringLiteral("Colour Pick tool"));
        press(cellPos(7, 8), Qt::MouseButton(button));
        move(cellPos(12, 12));
        release(cellPos(12, 12), Qt::MouseButton(button));
        const bool left = button == int(Qt::LeftButton);
        QCOMPARE(swatch(left ? "curlcol" : "currcol"), QColor::fromRgb(kGreen));
        QCOMPARE(ed->session.penColour(), left ? kGreen : kWhite);
        QCOMPARE(label("Label3"), QStringLiteral("LC=1"));
        QCOMPARE(label("Label4"), QStringLiteral("RC=15"));
        QCOMPARE(ed->state.curtool, 32);
        QVERIFY(ed->state.toolon);
        QCOMPARE(label("infoline"), QStringLiteral("Not Modified"));
        QVERIFY(ed->model.undo.image() == ed->model.image.image());
        QCOMPARE(imagePixel(7, 8), kGreen);
        QCOMPARE(imagePixel(12, 12), kMagenta);
    }

    void pickButtonTwiceKeepsPicking()
    {
        open();
        paintImage({{QPoint(2, 2), kRed}});
        trigger("getcolr");
        trigger("getcolr");
        QCOMPARE(ed->state.lasttool, 512);
        click(cellPos(2, 2));
        QCOMPARE(ed->session.leftColour(), kRed);
        QCOMPARE(ed->state.curtool, 512);
        click(cellPos(20, 20));
        QCOMPARE(ed->session.leftColour(), kMagenta);
        QCOMPARE(paintedCells(), QList<QPoint>{QPoint(2, 2)});
    }

    void twoModifiersKeepThePreviousOne()
    {
        open();
        drag({cellPos(2, 2), cellPos(6, 6)}, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(ed->state.keymode, 1);
        const QImage hollow = ed->model.image.image().copy();
        ed->model.reset(kMagenta);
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
        QVERIFY(ed->model.undo.image() == afterFirst);
        QCOMPARE(paintedCells(), (QList<QPoint>{QPoint(1, 1), QPoint(2, 2)}));
    }
};

QTEST_MAIN(TestEditorTools)
#include "tst_editortools.moc"
