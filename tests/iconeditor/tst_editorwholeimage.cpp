// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-image operations through the editor window: the arrow buttons with the
// Flip/Nudge switch, the Special menu with the pen colour as its pattern, and the mask
// colour button with its warning box and colour dialog.

#include "editorsession.h"
#include "iconfile.h"
#include "settingsstore.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace fern;
using namespace fern::test;

namespace {
// Drives the editor window's whole-image operations end to end, with a fresh session opened in
// init and ended in cleanup for each slot. Each test triggers actions by name, clicks buttons and
// queues answers for the test dialogs, then reads back the model's image, undo picture, canvas,
// copy buffer and the text labels. Most operations are checked for the same three things: the undo
// picture equals the image from just before, the canvas shows the new image, and the info line
// reports the modified state. The mask button first shows a Stop box and then a colour dialog, and
// cancelling that dialog must leave everything unchanged.
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kRed = 0xFF0000;
}  // namespace

// Inherits the session protected, so the slots call its helpers (open, trigger, imagePixel, label,
// swatch) and its members ed and dialogs directly.
class TestEditorWholeImage : public QObject, protected EditorSession {
    Q_OBJECT

    // A few cells painted on the light-magenta image, the undo picture equal to it.
    QImage paintSome()
    {
        // The cells are placed to serve later checks: red on the right edge at (31, 5) shows the
        // edge repeat of a left nudge, and the black cell stays black and turns clear when the
        // mask colour becomes black.
        paintImage({{QPoint(0, 0), kBlue}, {QPoint(31, 5), kRed}, {QPoint(10, 31), kWhite}, {QPoint(12, 12), kBlack}});
        // A deep copy, so later edits to the model do not reach this before-picture.
        return ed->model.image.image().copy();
    }
    bool canvasShowsImage() const
    {
        // Samples every third pixel of the 256 x 256 canvas and maps it to its 8 x 8 cell; for
        // example canvas (30, 45) must equal image (3, 5). A step of 3 lands on different offsets
        // inside successive cells.
        for (int y = 0; y < 256; y += 3)
            for (int x = 0; x < 256; x += 3)
                if (canvasPixel(x, y) != imagePixel(x / 8, y / 8))
                    return false;
        return true;
    }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void arrowsNudgeOrFlipByTheSwitch()
    {
        open();
        const QImage before = paintSome();
        // The switch starts in Nudge mode, so this moves the image one pixel left. Red goes from
        // (31, 5) to (30, 5), and the blue at (0, 0) is pushed out while magenta from (1, 0) moves
        // in.
        trigger("nleft");
        QCOMPARE(imagePixel(30, 5), kRed);
        QCOMPARE(imagePixel(31, 5), kRed);  // the edge column repeated
        QCOMPARE(imagePixel(0, 0), kMagenta);
        QCOMPARE(ed->Text5->text(), QStringLiteral("Nudge buttons"));
        QVERIFY(ed->Text4->toPlainText().startsWith(QStringLiteral("Allow you to adjust the position")));
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
        QVERIFY(ed->model.undo.image() == before);
        QVERIFY(canvasShowsImage());

        // One click turns the switch to Flip, which its caption F shows.
        QTest::mouseClick(ed->Command1, Qt::LeftButton);
        QCOMPARE(ed->Command1->text(), QStringLiteral("F"));
        const QImage nudged = ed->model.image.image().copy();
        // In Flip mode down mirrors the rows, so the red at (30, 5) goes to (30, 31 - 5 = 26).
        trigger("ndown");
        QCOMPARE(ed->Text5->text(), QStringLiteral("Flip buttons"));
        QCOMPARE(imagePixel(30, 26), kRed);
        QVERIFY(ed->model.undo.image() == nudged);
        trigger("nup");  // the same axis: the image comes back
        QVERIFY(imageIs(nudged));
        QVERIFY(canvasShowsImage());
    }

    void specialMenuUsesThePenColourAsPattern()
    {
        open();
        const QImage before = paintSome();
        ed->colscroll->setValue(10);  // green pen
        trigger("mnuSpecial(6)");     // PatCopy
        for (QPoint p : {QPoint(0, 0), QPoint(31, 31), QPoint(12, 12)})
            QCOMPARE(imagePixel(p.x(), p.y()), 0x00FF00u);
        QCOMPARE(ed->Text5->text(), QStringLiteral("Special Menu"));
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
        QVERIFY(ed->model.undo.image() == before);
        QVERIFY(canvasShowsImage());

        // DstInvert gives the complement in 24 bits, so ~0x00FF00 becomes 0xFF00FF, and a second
        // run restores the green.
        trigger("mnuSpecial(1)");  // DstInvert
        QCOMPARE(imagePixel(5, 5), 0xFF00FFu);
        trigger("mnuSpecial(1)");
        QCOMPARE(imagePixel(5, 5), 0x00FF00u);
    }

    void patternFollowsTheFillStyleTheToolsLeave_data()
    {
        QTest::addColumn<int>("tool");  // 0 line/box, 1 circle, 2 a hollow box and then a fill
        QTest::addColumn<int>("modifiers");
        // True when the fill style left by the tool is solid, so PatCopy paints with the pen
        // colour. A hollow box or a plain circle leaves no pattern to paint with.
        QTest::addColumn<bool>("patterned");
        QTest::newRow("line leaves it solid") << 0 << int(Qt::NoModifier) << true;
        QTest::newRow("hollow box") << 0 << int(Qt::ShiftModifier) << false;
        QTest::newRow("filled box") << 0 << int(Qt::ControlModifier) << true;
        QTest::newRow("colour-filled box") << 0 << int(Qt::AltModifier) << true;
        QTest::newRow("circle") << 1 << int(Qt::NoModifier) << false;
        QTest::newRow("filled circle") << 1 << int(Qt::ControlModifier) << true;
        QTest::newRow("fill after a hollow box") << 2 << int(Qt::NoModifier) << true;
    }
    void patternFollowsTheFillStyleTheToolsLeave()
    {
        QFETCH(int, tool);
        QFETCH(int, modifiers);
        QFETCH(bool, patterned);
        open();
        if (tool == 1)
            trigger("mnuEditCircle");
        if (tool == 2) {
            // A hollow box followed by a fill click at (20, 20) checks that the fill tool sets the
            // style back to one that gives a pattern.
            drag({cellPos(2, 2), cellPos(4, 4)}, Qt::LeftButton, Qt::ShiftModifier);
            trigger("dofill");
            click(cellPos(20, 20));
        } else {
            drag({cellPos(2, 2), cellPos(4, 4)}, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        }
        const QImage drawn = ed->model.image.image().copy();
        ed->colscroll->setValue(12);  // a red pen
        trigger("mnuSpecial(6)");     // PatCopy
        // Cell (30, 30) lies outside the drawn area from (2, 2) to (4, 4). It must turn red when
        // patterned and otherwise keep its drawn colour, with the alpha byte masked off.
        QCOMPARE(imagePixel(30, 30), patterned ? kRed : drawn.pixel(30, 30) & 0xFFFFFF);
        QCOMPARE(imageIs(drawn), !patterned);
        // The undo picture is taken even when PatCopy leaves the image as it was.
        QVERIFY(ed->model.undo.image() == drawn);
    }

    void maskChangeToBlack()
    {
        open();
        QCOMPARE(swatch("Shape1"), QColor(0xFF00FF));
        const QImage before = paintSome();
        // Queued before the click, because the dialog stub takes its answer from this queue when
        // the mask button opens it.
        dialogs->colorAnswers.enqueue(QColor(Qt::black));
        QTest::mouseClick(ed->maskbtn, Qt::LeftButton);

        QCOMPARE(dialogs->boxes.size(), 1);
        const MessageBoxCall box = dialogs->boxes.first();
        QCOMPARE(box.title, QStringLiteral("Tessel Edit - Change Mask Colour"));
        QCOMPARE(box.text, QStringLiteral("Changing the Mask Colour will affect the entire image.\r"));
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QCOMPARE(box.icon, MsgIcon::Stop);
        QCOMPARE(dialogs->colorTitles, QStringList{QStringLiteral("Change Mask Colour")});
        // The colour dialog first offers black, since no colour has been chosen earlier in the
        // session.
        QCOMPARE(dialogs->colorCalls.first(), QColor(Qt::black));  // nothing chosen before

        // Light magenta became black; every other pixel kept its colour.
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const QRgb was = before.pixel(i, j) & 0xFFFFFF;
                QCOMPARE(imagePixel(i, j), was == kMagenta ? kBlack : was);
            }
        QVERIFY(canvasShowsImage());
        QVERIFY(ed->model.undo.image() == before);
        QCOMPARE(ed->model.maskColour(), kBlack);
        QCOMPARE(swatch("Shape1"), QColor(Qt::black));
        QCOMPARE(ed->Text5->text(), QStringLiteral("Set Mask Colour"));
        // The mask change leaves the info line at Not Modified, unlike the arrow and Special
        // operations.
        QCOMPARE(label("infoline"), QStringLiteral("Not Modified"));
        // The copy buffer keeps its light-magenta background.
        QCOMPARE(ed->model.clip.image().pixel(20, 20) & 0xFFFFFF, kMagenta);
        // The setting is not written: the next editor starts light magenta again.
        QCOMPARE(readsetting(QStringLiteral("maskcol"), QStringLiteral("unset")), QStringLiteral("unset"));
    }

    void maskDialogOffersTheLastChosenColour()
    {
        open();
        // The first answer sets the pen colour through the editor's colour dialog. The mask dialog
        // must then offer that colour as its starting choice.
        dialogs->colorAnswers.enqueue(QColor(10, 20, 30));
        trigger("docolour");
        dialogs->colorAnswers.enqueue(QColor(0, 128, 0));
        ed->maskbtn->click();
        QCOMPARE(dialogs->colorCalls.last(), QColor(10, 20, 30));
        QCOMPARE(ed->model.maskColour(), 0x008000u);
        // ... and the editor's own colour dialog offers the mask colour chosen last.
        trigger("docolour");
        QCOMPARE(dialogs->colorCalls.last(), QColor(0, 128, 0));
    }

    void undoAfterAFlipOrAnOperation_data()
    {
        QTest::addColumn<bool>("flipMode");
        QTest::addColumn<QString>("entry");
        QTest::newRow("flip") << true << "nleft";
        QTest::newRow("nudge") << false << "nup";
        QTest::newRow("SrcCopy") << false << "mnuSpecial(10)";
    }
    void undoAfterAFlipOrAnOperation()
    {
        QFETCH(bool, flipMode);
        QFETCH(QString, entry);
        open();
        const QImage before = paintSome();
        // Flip mode needs one click on the switch before the arrow is triggered; the other rows
        // run in the default Nudge mode.
        if (flipMode)
            ed->Command1->click();
        ed->action(entry)->trigger();
        QVERIFY(!imageIs(before));
        trigger("mnuEditUndo");
        QVERIFY(imageIs(before));
        QVERIFY(canvasShowsImage());
    }

    void iconSavedAfterTheMaskChangeIsClearWhereBlack()
    {
        open();
        const QImage before = paintSome();
        dialogs->colorAnswers.enqueue(QColor(Qt::black));
        ed->maskbtn->click();
        // Queued as the save dialog's answer, so the save writes the icon under the test
        // environment's path.
        dialogs->fileAnswers.enqueue(env->path(QStringLiteral("masked.ico")));
        trigger("mnuFileSave");
        const std::optional<Icon> icon = iconOfFile(env->path(QStringLiteral("masked.ico")), 0);
        QVERIFY(icon);
        const IconImage& saved = icon->first();
        QCOMPARE(saved.color.size(), QSize(32, 32));
        int clear = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const QRgb was = before.pixel(i, j) & 0xFFFFFF;
                // Black now: the old light magenta and the cell that was black already.
                const bool black = was == kMagenta || was == kBlack;
                // A white mask pixel (gray 255) marks a clear pixel, and only pixels that are now
                // black must be clear.
                QCOMPARE(qGray(saved.mask.pixel(i, j)) == 255, black);
                clear += black;
            }
        // Of the four painted cells only blue, red and white stay opaque, since the black cell
        // joins the old magenta. That gives 1024 - 3 = 1021 clear pixels.
        QCOMPARE(clear, 32 * 32 - 3);
    }

    void cancelledMaskChangeChangesNothing()
    {
        open();
        paintSome();
        // After the nudge the undo picture differs from the image, so a mask change that touched
        // undo would show here.
        trigger("nright");  // something to tell the undo picture from the image
        const QImage image = ed->model.image.image().copy();
        const QImage undo = ed->model.undo.image().copy();
        const QImage canvas = ed->model.canvas.image().copy();
        const QString topic = ed->Text5->text();
        // Cancelling still shows the warning box and opens the colour dialog once, as the two
        // counts check.
        ed->maskbtn->click();  // no colour queued: the dialog is cancelled
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->colorCalls.size(), 1);
        QVERIFY(imageIs(image));
        QVERIFY(ed->model.undo.image() == undo);
        QVERIFY(ed->model.canvas.image() == canvas);
        QCOMPARE(ed->model.maskColour(), kMagenta);
        QCOMPARE(swatch("Shape1"), QColor(0xFF00FF));
        QCOMPARE(ed->Text5->text(), topic);
        // The info line keeps the Modified that the nudge left.
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
    }
};

QTEST_MAIN(TestEditorWholeImage)
#include "tst_editorwholeimage.moc"
