// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window driven by mouse and key events: start-up state, controls and menus,
// zoom and magnifier, colours, the pointer mark and readouts, the pop-up menu.

#include "editorsession.h"
#include "settingsstore.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>

using namespace fern;
using namespace fern::test;

// Each test slot runs between init and cleanup, so every test, and every data row, starts with a
// fresh settings file, fresh scripted dialogs and a newly loaded editor.
class TestEditForm : public QObject, protected EditorSession {
    Q_OBJECT

private slots:
    void init() { beginSession(); }
    // Clears the modified flag, unloads the editor and deletes what deleteLater queued, so no
    // window or dialog carries over into the next test.
    void cleanup() { endSession(); }

    // Checks what a newly opened editor shows with default settings, before any input.
    void freshEditor()
    {
        open();
        QCOMPARE(ed->objectName(), QStringLiteral("editform"));
        QCOMPARE(ed->windowTitle(), QStringLiteral("Tessel Editor [New Image]"));
        // Samples every third pixel of the 256 x 256 canvas; all of them must be the magenta mask
        // colour.
        for (int y = 0; y < 256; y += 3)
            for (int x = 0; x < 256; x += 3)
                QCOMPARE(canvasPixel(x, y), kMagenta);
        // The image, undo and clip buffers all start filled with magenta as well.
        QCOMPARE(ed->model.image.image().pixel(0, 0) & 0xFFFFFF, kMagenta);
        QCOMPARE(ed->model.undo.image().pixel(31, 31) & 0xFFFFFF, kMagenta);
        QCOMPARE(ed->model.clip.image().pixel(5, 5) & 0xFFFFFF, kMagenta);
        QCOMPARE(label("Label3"), QStringLiteral("LC=1"));
        QCOMPARE(swatch("curlcol"), QColor(0, 0, 128));
        QCOMPARE(label("Label4"), QStringLiteral("RC=15"));
        QCOMPARE(swatch("currcol"), QColor(255, 255, 255));
        QCOMPARE(label("Label5"), QStringLiteral("x4"));
        QCOMPARE(label("infoline"), QStringLiteral("Not Modified"));
        QCOMPARE(label("Label1"), QStringLiteral("CX =32"));
        QCOMPARE(label("Label2"), QStringLiteral("CX =32"));
        QCOMPARE(ed->Text5->text(), QStringLiteral("Line\\Box tool"));
        QCOMPARE(ed->Text4->toPlainText(),
                 QStringLiteral("Hold down the Shift Key to Draw a Hollow Box; The Ctrl key to draw a Filled Box, or "
                                "the Alt Key for a Colour Filled Box."));
        QCOMPARE(ed->Text5->font().pointSizeF(), 8.25);
        QVERIFY(ed->Text5->font().bold());
        QCOMPARE(ed->Text5->font().family(), QStringLiteral("Arial"));
        QVERIFY(ed->action("doline")->isChecked());
        // The pen starts as kBlue, 0x000080, the same colour as the left swatch at LC=1.
        QCOMPARE(ed->session.penColour(), kBlue);
        QCOMPARE(ed->state.ntdraw, QStringLiteral("0"));
        QCOMPARE(ed->Command1->text(), QStringLiteral("N"));
        QCOMPARE(ed->XSize->value(), 32);
        QVERIFY(!ed->XSize->isVisible());
        QCOMPARE(ed->pos(), QPoint(173, 125));
        QVERIFY(!(ed->windowFlags() & Qt::WindowMaximizeButtonHint));
        // A fresh start must not show any message box.
        QVERIFY(dialogs->boxes.isEmpty());
    }

    void controlsAreNamedAndPlaced()
    {
        open();
        for (const char* name : {"editpic", "thumb1", "undopic", "clipbuffer", "Magnifypic", "Text1", "Text2",
                                 "Text3", "editbar", "NToolbar", "Toolbar", "Command1", "maskbtn", "Shape1",
                                 "colscroll", "colscrolr", "curlcol", "currcol", "infoline", "Label1", "Label2",
                                 "Label3", "Label4", "Label5", "Text5", "Text4"}) {
            QWidget* w = ed->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w, name);
            QVERIFY2(w->isVisible(), name);
            // Every visible control lies inside the client area.
            QVERIFY2(ed->centralWidget()->rect().contains(w->geometry()), name);
        }
        // The canvas is 256 pixels square, 32 image cells at 8 pixels each, which is the scale
        // canvasPos assumes.
        QCOMPARE(ed->editpic->contentsRect().size(), QSize(256, 256));
        QCOMPARE(ed->Magnifypic->contentsRect().size(), QSize(128, 128));
        QCOMPARE(ed->thumb1->contentsRect().size(), QSize(32, 32));
        // QRect::right() is inclusive, so right() + 1 means the magnifier touches the canvas with
        // no gap.
        QCOMPARE(ed->Magnifypic->geometry().left(), ed->editpic->geometry().right() + 1);
        // bottom() is inclusive too: the tool bar's last row is the client area's last row.
        QCOMPARE(ed->Toolbar->geometry().bottom(), ed->centralWidget()->height() - 1);
        // The canvas, magnifier and picture boxes do not overlap each other.
        const QList<QWidget*> boxes = {ed->editpic, ed->Magnifypic, ed->thumb1, ed->undopic, ed->clipbuffer,
                                       ed->Toolbar, ed->curlcol, ed->colscroll, ed->Text4};
        // Each pair of boxes is checked once, j always greater than i.
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes[i]->geometry().intersects(boxes[j]->geometry()),
                         qPrintable(boxes[i]->objectName() + " overlaps " + boxes[j]->objectName()));
    }

    // One row per action: its object name, its menu text or tool tip, and its shortcut, where an
    // empty string means none.
    void menusAndButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("new") << "mnuFileNew" << "&New" << "Ctrl+N";
        QTest::newRow("open") << "mnuFileOpen" << "&Open" << "Ctrl+O";
        QTest::newRow("save") << "mnuFileSave" << "&Save" << "Ctrl+S";
        QTest::newRow("save as") << "mnuFileSaveAs" << "Save &As" << "Ctrl+A";
        QTest::newRow("exit") << "mnuFileExit" << "&Exit" << "Ctrl+X";
        QTest::newRow("undo") << "mnuEditUndo" << "&Undo" << "Ctrl+Z";
        QTest::newRow("zoom") << "mnuEditZoom" << "&Zoom" << "F1";
        QTest::newRow("line") << "mnuEditLine" << "&Line" << "F2";
        QTest::newRow("circle") << "mnuEditCircle" << "C&ircle" << "F3";
        QTest::newRow("copy") << "mnuEditCut" << "Copy" << "Ctrl+C";
        QTest::newRow("paste") << "mnuEditPaste" << "&Paste" << "Ctrl+V";
        QTest::newRow("colour") << "mnuEditColour" << "Colou&r" << "F4";
        QTest::newRow("hidden save") << "mnuEditSave" << "&Save" << "F5";
        QTest::newRow("special 5") << "mnuSpecial(5)" << "&5   NotSrcErace" << "";
        QTest::newRow("special 10") << "mnuSpecial(10)" << "1&0   SrcCopy" << "";
        QTest::newRow("fernscope") << "mnuFernscope" << "&Fernscope" << "";
        QTest::newRow("button newfile") << "newfile" << "New Image" << "";
        QTest::newRow("button docolour") << "docolour" << "Colour Dialog" << "";
        QTest::newRow("button do_undo") << "do_undo" << "Undo" << "";
        QTest::newRow("button nleft") << "nleft" << "Nudge Left/Flip X Axis" << "";
        QTest::newRow("button ndown") << "ndown" << "Nudge Down/Flip Y Axis" << "";
        QTest::newRow("button getcolr") << "getcolr" << "Colour Pick tool" << "";
        QTest::newRow("button doline") << "doline" << "Line/Box tool" << "";
        QTest::newRow("button dofill") << "dofill" << "Fill tool" << "";
    }
    void menusAndButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        open();
        QAction* a = ed->action(name);
        QVERIFY(a);
        QCOMPARE(a->objectName(), name);
        // Menu entries are checked by their text, tool bar buttons by their tool tip.
        if (name.startsWith("mnu"))
            QCOMPARE(a->text(), caption);
        else
            QCOMPARE(a->toolTip(), caption);
        QCOMPARE(a->shortcut().toString(), shortcut);
        // Of all these actions, only the hidden mnuEditSave starts invisible.
        QCOMPARE(a->isVisible(), name != "mnuEditSave");
    }

    void zoomCycleByButtonMenuAndMagnifier()
    {
        open();
        QStringList seen;
        // From the starting x4, four presses give x8, x1, x2 and x4, a full cycle back to the
        // start.
        for (int i = 0; i < 4; ++i) {
            trigger("dozoom");
            seen << label("Label5");
            QCOMPARE(ed->Text5->text(), QStringLiteral("Magnify Zoom"));
        }
        QCOMPARE(seen, QStringList({"x8", "x1", "x2", "x4"}));
        // A click on the magnifier also advances the zoom, here from x4 to x8, but sets a
        // different hint.
        QTest::mouseClick(ed->Magnifypic, Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(label("Label5"), QStringLiteral("x8"));
        QCOMPARE(ed->Text5->text(), QStringLiteral("Change Zoom"));
        // The menu entry advances the same cycle, from x8 to x1.
        trigger("mnuEditZoom");
        QCOMPARE(label("Label5"), QStringLiteral("x1"));
        QCOMPARE(ed->Text4->toPlainText(),
                 QStringLiteral("Repeated pressing of the zoom button will cycle through the Zoom options."));
    }

    // Cell (30, 30) lies near the bottom right corner, and the magnifier is then expected to show
    // the canvas from pixel 128 onwards.
    void magnifierAtBothCorners_data()
    {
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<int>("offset");
        QTest::newRow("top-left") << QPoint(1, 1) << 0;
        QTest::newRow("bottom-right") << QPoint(30, 30) << 128;
    }
    void magnifierAtBothCorners()
    {
        QFETCH(QPoint, cell);
        QFETCH(int, offset);
        open();
        // A canvas where every pixel tells where it is.
        QImage& c = ed->model.canvas.image();
        // Red carries x and green carries y, so a mismatch shows which canvas pixel was actually
        // copied.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                c.setPixel(x, y, qRgb(x, y, 77));
        trigger("dozoom");
        // From x4, two presses reach x1, where magsize must be 64.
        trigger("dozoom");  // x1: magsize 64
        QCOMPARE(ed->state.magsize, 64);
        // Two moves: the first only sets hovering, as pointerMarkAndReadouts shows, and the second
        // updates the magnifier.
        move(cellPos(cell.x(), cell.y()));
        move(cellPos(cell.x(), cell.y()));
        const QImage& mag = ed->Magnifypic->surface().image();
        // Magnifier pixel (x, y) must equal canvas pixel (x + offset, y + offset): the 128-pixel
        // window starts at 0 near the top left and at 256 − 128 = 128 near the bottom right, so it
        // never reaches past the canvas.
        for (int y = 0; y < 128; y += 7)
            for (int x = 0; x < 128; x += 7)
                QCOMPARE(mag.pixel(x, y) & 0xFFFFFF, c.pixel(x + offset, y + offset) & 0xFFFFFF);
        // Stepping by 7 stops at 126, so the last pixel is checked on its own.
        QCOMPARE(mag.pixel(127, 127) & 0xFFFFFF, c.pixel(127 + offset, 127 + offset) & 0xFFFFFF);
    }

    void maskcolZeroStartsBlack()
    {
        // Written before open, so the editor reads the setting as it starts.
        writesetting(QStringLiteral("maskcol"), QStringLiteral("0"));
        open();
        QCOMPARE(canvasPixel(100, 100), 0x000000u);
        // Pixel (31, 0) is the last column of the image's first row; the image, too, starts in the
        // mask colour.
        QCOMPARE(imagePixel(31, 0), 0x000000u);
        QCOMPARE(ed->model.maskColour(), 0x000000u);
    }

    void colourScrollBars()
    {
        open();
        // Moving the left bar changes its label, its swatch and the pen colour together.
        ed->colscroll->setValue(12);
        QCOMPARE(label("Label3"), QStringLiteral("LC=12"));
        QCOMPARE(swatch("curlcol"), QColor(255, 0, 0));
        QCOMPARE(ed->session.penColour(), 0xFF0000u);
        // The right bar changes only its own label and swatch; the pen keeps the left colour.
        ed->colscrolr->setValue(2);
        QCOMPARE(label("Label4"), QStringLiteral("RC=2"));
        QCOMPARE(swatch("currcol"), QColor(0, 128, 0));
        QCOMPARE(ed->session.penColour(), 0xFF0000u);

        // Clicks on the arrows, as a user changes the colours: "LC=" follows the left colour.
        const QPoint rightArrow(ed->colscroll->width() - 4, ed->colscroll->height() / 2);
        // A click near the right end of the left bar steps it up by one, from 12 to 13.
        QTest::mouseClick(ed->colscroll, Qt::LeftButton, {}, rightArrow);
        QCOMPARE(label("Label3"), QStringLiteral("LC=13"));
        QCOMPARE(swatch("curlcol"), QColor(255, 0, 255));
        QCOMPARE(ed->session.penColour(), 0xFF00FFu);
        // A click 3 pixels in from the left end of the right bar steps it down, from 2 to 1, and
        // leaves the left bar at 13.
        QTest::mouseClick(ed->colscrolr, Qt::LeftButton, {}, QPoint(3, ed->colscrolr->height() / 2));
        QCOMPARE(label("Label4"), QStringLiteral("RC=1"));
        QCOMPARE(swatch("currcol"), QColor(0, 0, 128));
        QCOMPARE(label("Label3"), QStringLiteral("LC=13"));
    }

    void colourDialogKeepsTheIndex()
    {
        open();
        // The answer is queued before the dialog opens, and the scripted dialog takes it from the
        // queue.
        dialogs->colorAnswers.enqueue(QColor(10, 20, 30));
        QTest::keyClick(ed, Qt::Key_F4);
        // If the F4 key did not open the dialog, the menu entry is triggered instead, so the
        // colour dialog is called exactly once either way.
        if (dialogs->colorCalls.isEmpty())
            trigger("mnuEditColour");  // no active window for shortcuts on this platform
        QCOMPARE(dialogs->colorCalls.size(), 1);
        // On its first opening the dialog is offered black, not the swatch's colour.
        QCOMPARE(dialogs->colorCalls.first(), QColor(Qt::black));
        // The chosen colour replaces the swatch and the pen, while the palette index stays at 1.
        QCOMPARE(label("Label3"), QStringLiteral("LC=1"));
        QCOMPARE(ed->colscroll->value(), 1);
        QCOMPARE(swatch("curlcol"), QColor(10, 20, 30));
        QCOMPARE(ed->session.penColour(), QColor(10, 20, 30).rgb() & 0xFFFFFF);
        QCOMPARE(ed->Text5->text(), QStringLiteral("Colour Palette"));

        // Cancel: nothing changes; the last colour is offered again.
        trigger("docolour");
        // The queue is now empty; this second dialog is offered the last colour chosen, and the
        // swatch keeps it.
        QCOMPARE(dialogs->colorCalls.last(), QColor(10, 20, 30));
        QCOMPARE(swatch("curlcol"), QColor(10, 20, 30));
        QVERIFY(dialogs->boxes.isEmpty());

        // The scroll bar brings a palette colour back.
        ed->colscroll->setValue(4);
        // Setting the bar to 4 replaces the custom colour with that palette entry's colour.
        QCOMPARE(swatch("curlcol"), QColor(128, 0, 0));
        QCOMPARE(label("Label3"), QStringLiteral("LC=4"));
    }

    void pointerMarkAndReadouts()
    {
        open();
        // A copy of the untouched canvas, to prove that the first move draws nothing.
        const QImage clean = ed->model.canvas.image().copy();
        move(cellPos(3, 3));  // just sets hovering; no mark, no readout
        QCOMPARE(ed->model.canvas.image(), clean);
        QCOMPARE(label("Label1"), QStringLiteral("CX =32"));
        move(cellPos(3, 3));
        // The readouts count from 1: cell 3 reads as X=4.
        QCOMPARE(label("Label1"), QStringLiteral("X=4"));
        QCOMPARE(label("Label2"), QStringLiteral("Y=4"));
        // An inverted 2 x 2 dot on the centre of cell (3, 3).
        QCOMPARE(canvasPixel(27, 27), 0x00FF00u);
        QCOMPARE(canvasPixel(28, 28), 0x00FF00u);
        QCOMPARE(canvasPixel(26, 28), kMagenta);
        move(cellPos(10, 5));
        move(cellPos(20, 9));
        // Only the mark at the last position and the one before it may be on; the oldest is gone.
        QCOMPARE(canvasPixel(27, 27), kMagenta);
        // Cell (20, 9) has its centre at (164, 76).
        QCOMPARE(canvasPixel(20 * 8 + 4, 9 * 8 + 4), 0x00FF00u);
        QCOMPARE(label("Label1"), QStringLiteral("X=21"));
        // Counts all non-magenta pixels: exactly four, the one 2 x 2 dot at (20, 9), so the dot at
        // (10, 5) was restored when the pointer moved on.
        int inverted = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                inverted += canvasPixel(x, y) != kMagenta;
        QCOMPARE(inverted, 4);
        // The image never sees the marks.
        QVERIFY(ed->model.image.image().pixel(20, 9) == ed->model.image.image().pixel(0, 0));
    }

    void flipNudgeSwitch()
    {
        open();
        // Each click on Command1 switches its caption between N and F.
        QTest::mouseClick(ed->Command1, Qt::LeftButton);
        QCOMPARE(ed->Command1->text(), QStringLiteral("F"));
        QCOMPARE(ed->Text5->text(), QStringLiteral("Flip/Nudge button"));
        QTest::mouseClick(ed->Command1, Qt::LeftButton);
        QCOMPARE(ed->Command1->text(), QStringLiteral("N"));
    }

    void backgroundPopupAndDoubleClick()
    {
        open();
        // Choosing the circle tool clears the line tool's check.
        trigger("docircle");
        QVERIFY(!ed->action("doline")->isChecked());
        QWidget* client = ed->centralWidget();
        // A point of the window's background, outside every control.
        QPoint empty(-1, -1);
        // Scans upward from the bottom row and, within a row, from the left, stopping at the first
        // point that has no child widget; row 0 is never tried.
        for (int y = client->height() - 1; y > 0 && empty.x() < 0; --y)
            for (int x = 0; x < client->width(); ++x)
                if (!client->childAt(QPoint(x, y))) {
                    empty = QPoint(x, y);
                    break;
                }
        QVERIFY(empty.x() >= 0);
        // A double-click on the background brings the line tool back, with curtool 16.
        QTest::mouseDClick(client, Qt::LeftButton, {}, empty);
        QVERIFY(ed->action("doline")->isChecked());
        QCOMPARE(ed->state.curtool, 16);

        // Releasing the right button on the background pops up the Edit menu; QTRY polls because
        // the menu appears after the event returns.
        QTest::mouseRelease(client, Qt::RightButton, {}, empty);
        QTRY_VERIFY(ed->mnuEdit->isVisible());
        // While the pop-up menu is open it shows the otherwise hidden save entry, with Line as its
        // default action.
        QVERIFY(ed->action("mnuEditSave")->isVisible());
        QCOMPARE(ed->mnuEdit->defaultAction(), ed->action("mnuEditLine"));
        ed->mnuEdit->hide();
        // Closing the menu hides the save entry again.
        QTRY_VERIFY(!ed->action("mnuEditSave")->isVisible());
    }

    // The labels are controls, not the background: a double-click or a right-click on one of
    // them does nothing.
    void labelsAreNotTheBackground_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Label1", "Label3", "infoline", "Label5", "Text1", "Text2"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // A double-click or right-click on a label must leave the circle tool selected and open no
    // menu.
    void labelsAreNotTheBackground()
    {
        QFETCH(QString, name);
        open();
        trigger("docircle");
        auto* label = ed->findChild<QLabel*>(name);
        QVERIFY(label && label->isVisible());
        const QPoint inside = label->rect().center();
        QTest::mouseDClick(label, Qt::LeftButton, {}, inside);
        QTest::mouseClick(label, Qt::RightButton, {}, inside);
        // Lets any posted events run, so a pop-up that a label wrongly caused would already be
        // visible.
        QCoreApplication::processEvents();
        // curtool stays 32, the value the circle tool left.
        QCOMPARE(ed->state.curtool, 32);
        QVERIFY(!ed->action("doline")->isChecked());
        QVERIFY(!ed->mnuEdit->isVisible());
        QVERIFY(!ed->action("mnuEditSave")->isVisible());
    }

    // The window's shortcuts reach the menus while a read-only help box has the focus, where
    // the box would otherwise select or copy its own text.
    void shortcutsWhileAHelpBoxHasTheFocus_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect");
        for (const char* box : {"Text5", "Text4"}) {
            QTest::addRow("%s, Ctrl+A", box) << box << int(Qt::Key_A) << "save dialog";
            QTest::addRow("%s, Ctrl+C", box) << box << int(Qt::Key_C) << "copy tool";
            QTest::addRow("%s, Ctrl+V", box) << box << int(Qt::Key_V) << "paste tool";
            QTest::addRow("%s, Ctrl+Z", box) << box << int(Qt::Key_Z) << "undo";
        }
    }
    void shortcutsWhileAHelpBoxHasTheFocus()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(QString, effect);
        open();
        // Window shortcuts need an active window, so the test waits until it is active before
        // sending keys.
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed));
        auto* help = ed->findChild<QWidget*>(box);
        help->setFocus();
        // Focus can arrive after setFocus returns, hence the polling check.
        QTRY_VERIFY(help->hasFocus());
        QTest::keyClick(help, Qt::Key(key), Qt::ControlModifier);
        if (effect == QLatin1String("save dialog")) {
            // Ctrl+A is Save As: exactly one file dialog must be called.
            QCOMPARE(dialogs->fileCalls.size(), 1);
        } else if (effect == QLatin1String("copy tool")) {
            // Ctrl+C selects the copy tool, curtool 64, and checks its button; Ctrl+V below gives
            // 128.
            QCOMPARE(ed->state.curtool, 64);
            QVERIFY(ed->action("docut")->isChecked());
        } else if (effect == QLatin1String("paste tool")) {
            QCOMPARE(ed->state.curtool, 128);
        } else {
            // Ctrl+Z runs undo, which sets the hint line to Undo.
            QCOMPARE(ed->Text5->text(), QStringLiteral("Undo"));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEditForm)
#include "tst_editform.moc"
