// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's files, undo and closing, driven through its buttons and menus with scripted
// dialogs: New and Undo, Open with its messages and failures, Save, Save As and `savepic`,
// the close paths, and the three ways a save must not lose work.

#include "apperror.h"
#include "editorfiles.h"
#include "editorsession.h"
#include "faults.h"
#include "modalanswers.h"
#include "fixtures.h"
#include "picture.h"
#include "userhome.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QLineEdit>
#include <csignal>
#include <sys/resource.h>

using namespace fern;
using namespace fern::test;

// Registering MsgResult with Qt's metatype system lets it serve as a QTest data column, as the
// close and replace tables below use it.
Q_DECLARE_METATYPE(fern::MsgResult)

namespace {

// Gives the file's bytes, or an empty array when the file can't be opened, so a missing file and
// an empty one compare the same; the tests use it to prove a file was left untouched.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each test function drives the editor `ed` through the session's helpers (open, trigger, drag,
// label) and the scripted `dialogs`, whose queued answers are consumed in the order the editor
// asks; `env` is the scratch folder that every written file must land in.
class TestEditorFileOps : public QObject, protected EditorSession {
    Q_OBJECT

    QString path(const char* name) const { return env->path(QString::fromLatin1(name)); }
    // copy() gives a QImage of its own, so a snapshot taken before a drawing still holds the
    // earlier pixels when compared later.
    QImage snapshot() const { return ed->model.image.image().copy(); }
    // The two drawings cover different cells, a horizontal run and a vertical one, so each changes
    // the image; newThenUndo checks that before relying on it.
    void drawA() { drag({cellPos(2, 2), cellPos(6, 2)}); }
    void drawB() { drag({cellPos(10, 10), cellPos(10, 20)}); }
    // The canvas shows the image, each pixel over its whole cell.
    bool canvasShowsImage() const
    {
        // Samples one canvas point per cell, taking cells 8 canvas pixels wide: cell (i, j) is
        // read at (8i + 1, 8j + 6), so cell (3, 0) is read at (25, 6), well inside the cell rather
        // than on its edge.
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                if (canvasPixel(8 * i + 1, 8 * j + 6) != imagePixel(i, j))
                    return false;
        return true;
    }
    QStringList filesInFolder() const
    {
        // Hidden files are listed too, so a dot-named temporary file left by a failed save still
        // shows up when the list is compared.
        return QDir(env->folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    bool closed()
    {
        // Flushing deferred deletes first lets an editor closed with deleteLater actually go away,
        // so the null pointer and the empty registry entry both reflect the close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ed.isNull() && !WindowRegistry::instance().existing(QStringLiteral("editform"));
    }
    // An image in which every pixel of the mask colour must come back transparent.
    void checkSavedIcon(const QString& file, const QImage& image, QRgb mask = kMagenta)
    {
        // The saved file must be a 32 x 32 icon whose mask is set exactly where the source pixel's
        // colour, alpha dropped by the 0xFFFFFF mask, equals the mask colour; every other pixel
        // must come back with full alpha, so 0x00123456 in the image must read 0xFF123456.
        const Picture saved = loadPicture(file);
        QCOMPARE(saved.kind(), PictureKind::Icon);
        QCOMPARE(saved.icon().color.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool clear = (image.pixel(x, y) & 0xFFFFFF) == mask;
                QCOMPARE(saved.icon().mask.constScanLine(y)[x] != 0, clear);
                if (!clear)
                    QCOMPARE(saved.icon().color.pixel(x, y), image.pixel(x, y) | 0xFF000000u);
            }
    }
    void checkSavedBitmap(const QString& file, const QImage& image)
    {
        // The "BMP" format is forced so the file is read as a bitmap whatever its name, and both
        // sides go to RGB32 so only colours are compared, not pixel formats.
        const QImage saved(file, "BMP");
        QCOMPARE(saved.size(), QSize(32, 32));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    }

private slots:
    // QtTest runs init before and cleanup after every test function, so each one starts with a
    // fresh session and editor.
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    // --- New and Undo ---------------------------------------------------------------------

    void newThenUndoGivesTheImageAfterTheFirstDrawing()
    {
        open();
        const QImage blank = snapshot();
        drawA();
        const QImage afterA = snapshot();
        drawB();
        const QImage afterB = snapshot();
        // Guards the later comparisons: if either drawing left the image unchanged, the Undo
        // checks would pass without proving anything.
        QVERIFY(afterA != blank && afterB != afterA);
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));

        // The answer is queued before the trigger because the scripted box takes it when New asks;
        // Yes accepts losing the edits.
        dialogs->answers.enqueue(MsgResult::Yes);
        trigger("mnuFileNew");
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Are you sure you want to lose all edits?"));
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("New file"));
        QCOMPARE(dialogs->boxes[0].buttons, MsgButtons::YesNo);
        QCOMPARE(snapshot(), blank);
        QVERIFY(canvasShowsImage());
        QVERIFY(ed->model.picture.isNull());
        QCOMPARE(label("infoline"), QStringLiteral("Not modified"));
        QCOMPARE(ed->windowTitle(), QStringLiteral("Tessel Editor [New Image]"));
        QCOMPARE(ed->Text5->text(), QStringLiteral("New File"));
        QCOMPARE(ed->state.markstate, 2);

        // New takes no undo picture: Undo brings back the image after the first drawing,
        // and again on a second Undo; the modified state stays.
        for (const char* how : {"mnuEditUndo", "do_undo"}) {
            // Both routes run in turn, so the second Undo, after the first has already restored
            // afterA, must still give afterA.
            trigger(how);
            QCOMPARE(snapshot(), afterA);
            QVERIFY(canvasShowsImage());
            QCOMPARE(ed->Text5->text(), QStringLiteral("Undo"));
            QCOMPARE(label("infoline"), QStringLiteral("Not modified"));
        }
        // Neither Undo asks anything; the only box is New's question.
        QCOMPARE(dialogs->boxes.size(), 1);
    }

    void newAskedOnlyAboutModifiedImages()
    {
        open();
        drawA();
        const QImage drawn = snapshot();
        // No keeps the drawing, and the box count shows New asked once.
        dialogs->answers.enqueue(MsgResult::No);
        trigger("newfile");
        QCOMPARE(snapshot(), drawn);
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
        QCOMPARE(dialogs->boxes.size(), 1);

        // With the image marked not modified, the second New clears at once without a question and
        // puts back the background colour.
        ed->setModified(QStringLiteral("Not Modified"));
        trigger("newfile");
        QCOMPARE(dialogs->boxes.size(), 1);  // nothing asked
        QCOMPARE(imagePixel(4, 4), kMagenta);
        QCOMPARE(label("infoline"), QStringLiteral("Not modified"));
    }

    void clickingTheUndoPictureUndoes()
    {
        open();
        drawA();
        const QImage afterA = snapshot();
        drawB();
        // A click anywhere on the undo picture, here at (10, 10), undoes like the menu entry.
        QTest::mouseClick(ed->undopic, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(snapshot(), afterA);
        QVERIFY(canvasShowsImage());
        QCOMPARE(ed->Text5->text(), QStringLiteral("Undo"));
    }

    // --- Open -----------------------------------------------------------------------------

    void openShowsTheSizeMessageWhenNot32x32_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("message");
        // Only the 32 x 32 icon opens without the message; the 16 x 16 icon is smaller both ways
        // and the 48 x 20 bitmap is wider and shorter.
        const QImage small = patternImage(16, 16);
        const QImage exact = patternImage(32, 32);
        const QImage wide = patternImage(48, 20);
        QTest::newRow("16 x 16 icon") << makeIco({icoImage(small, 24)}) << small << true;
        QTest::newRow("32 x 32 icon") << makeIco({icoImage(exact, 24)}) << exact << false;
        QTest::newRow("48 x 20 bitmap") << makeBmp(wide, 24) << wide << true;
    }
    void openShowsTheSizeMessageWhenNot32x32()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, picture);
        QFETCH(bool, message);
        env->touch(QStringLiteral("pic"), bytes);  // read by its content, whatever its name
        open();
        // The file dialog answers with this path; the single call must be an open dialog with the
        // open filter, no title and no proposed name.
        dialogs->fileAnswers.enqueue(path("pic"));
        trigger("mnuFileOpen");
        QCOMPARE(dialogs->fileCalls.size(), 1);
        const FileDialogCall& call = dialogs->fileCalls[0];
        QCOMPARE(call.mode, FileDialogCall::Mode::Open);
        QCOMPARE(call.filter, editor::openFilter());
        QVERIFY(call.title.isEmpty());
        QVERIFY(call.fileName.isEmpty());
        QCOMPARE(dialogs->boxes.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Picture size is not 32x32 - will crop/expand image to 32x32."));
            QCOMPARE(dialogs->boxes[0].icon, MsgIcon::Information);
            QCOMPARE(dialogs->boxes[0].buttons, MsgButtons::Ok);
            QVERIFY(dialogs->boxes[0].title.isEmpty());
        }
        // The picture at its own size from the top left, the rest in the background colour.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // For the 48 x 20 bitmap every x below 32 is inside, but rows 20 to 31 are not, so
                // (5, 25) must be kMagenta; for the 16 x 16 icon (20, 3) is kMagenta too. The
                // alpha byte is dropped because imagePixel compares colours only.
                const bool inside = x < picture.width() && y < picture.height();
                QCOMPARE(imagePixel(x, y), inside ? picture.pixel(x, y) & 0xFFFFFF : kMagenta);
            }
        QVERIFY(canvasShowsImage());
        QCOMPARE(ed->state.curfile, path("pic"));
        QCOMPARE(ed->windowTitle(), QStringLiteral("Tessel Editor [pic]"));
        // After Open the label reads "Not Modified" with a capital M, unlike New's "Not modified";
        // QCOMPARE checks the exact letters.
        QCOMPARE(label("infoline"), QStringLiteral("Not Modified"));
        QCOMPARE(ed->Text5->text(), QStringLiteral("Open File"));
    }

    void openFailuresChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The icon is held as an int, compared through int(), so the MsgIcon enum needs no
        // metatype of its own.
        QTest::addColumn<int>("icon");
        QTest::newRow("not a picture") << QByteArray("plain words, not a picture") << "Bad Picture"
                                       << "Bad Picture File!" << int(MsgIcon::None);
        QTest::newRow("missing file") << QByteArray() << "Error!" << "Error!\rMsg Number: 53\rFile not found"
                                      << int(MsgIcon::Stop);
    }
    void openFailuresChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        // An empty byte row creates no file at all, so path("x.bmp") names a file that does not
        // exist.
        if (!bytes.isEmpty())
            env->touch(QStringLiteral("x.bmp"), bytes);
        open();
        drawA();
        const QImage drawn = snapshot();
        // Yes gives up the edits, then the dialog returns x.bmp; two boxes follow, the question
        // and the failure message, yet the drawing, the empty file name, the caption and the
        // modified state all stay as they were.
        dialogs->answers.enqueue(MsgResult::Yes);
        dialogs->fileAnswers.enqueue(path("x.bmp"));
        trigger("openfile");
        QCOMPARE(dialogs->boxes.size(), 2);
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Are you sure you want to lose all edits?"));
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Open file"));
        QCOMPARE(dialogs->boxes[1].title, title);
        QCOMPARE(dialogs->boxes[1].text, text);
        QCOMPARE(int(dialogs->boxes[1].icon), icon);
        QCOMPARE(dialogs->boxes[1].buttons, MsgButtons::Ok);
        QCOMPARE(snapshot(), drawn);
        QVERIFY(canvasShowsImage());
        QVERIFY(ed->state.curfile.isEmpty());
        QCOMPARE(ed->windowTitle(), QStringLiteral("Tessel Editor [New Image]"));
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
    }

    void openOfAModifiedImageAnsweredNoShowsNoDialog()
    {
        open();
        drawA();
        // Answering No to losing the edits stops Open before its file dialog is shown.
        dialogs->answers.enqueue(MsgResult::No);
        trigger("openfile");
        QCOMPARE(dialogs->boxes.size(), 1);
        QVERIFY(dialogs->fileCalls.isEmpty());
    }

    // --- Save, Save As, savepic -----------------------------------------------------------

    void saveOfANeverSavedImageGoesToSaveAs()
    {
        open();
        drawA();
        // Cancelled: nothing written, nothing said, nothing changed.
        trigger("savefile");
        // No file answer was queued, so the save dialog comes back cancelled; the one call made
        // must be a save dialog with the Save As filter.
        QCOMPARE(dialogs->fileCalls.size(), 1);
        QCOMPARE(dialogs->fileCalls[0].mode, FileDialogCall::Mode::Save);
        QCOMPARE(dialogs->fileCalls[0].filter, editor::saveAsFilter());
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(filesInFolder().isEmpty());
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
        QCOMPARE(ed->Text5->text(), QStringLiteral("Save current Image"));

        // Named: written as an icon, reported, and the image is the file's now.
        const QImage drawn = snapshot();
        dialogs->fileAnswers.enqueue(path("new.ico"));
        trigger("mnuFileSave");
        QCOMPARE(dialogs->boxes.size(), 1);
        // The message uses "\r" as its line break and ends with a full stop after the path.
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Icon saved to \r") + path("new.ico") + u'.');
        QVERIFY(dialogs->boxes[0].title.isEmpty());
        QCOMPARE(dialogs->boxes[0].buttons, MsgButtons::Ok);
        checkSavedIcon(path("new.ico"), drawn);
        QCOMPARE(snapshot(), drawn);  // the icon over the mask colour looks as before
        QCOMPARE(ed->state.curfile, path("new.ico"));
        QCOMPARE(ed->windowTitle(), QStringLiteral("Tessel Editor [new.ico]"));
        QCOMPARE(label("infoline"), QStringLiteral("Not modified"));
        QCOMPARE(ed->Text5->text(), QStringLiteral("Save current Image"));
        QCOMPARE(ed->model.imageList.count(), 0);
        QCOMPARE(filesInFolder(), QStringList{QStringLiteral("new.ico")});

        // A second Save (here the pop-up's F5 entry) asks to confirm the file and writes it.
        drawB();
        dialogs->answers.enqueue(MsgResult::Ok);
        trigger("mnuEditSave");
        // No new file dialog is shown for the second Save: the boxes are the first saved message,
        // the confirmation at index 1 and a second saved message at index 2.
        QCOMPARE(dialogs->fileCalls.size(), 2);
        QCOMPARE(dialogs->boxes.size(), 3);
        QCOMPARE(dialogs->boxes[1].text, QStringLiteral("Choose OK to save file to ") + path("new.ico") + u'.');
        QCOMPARE(dialogs->boxes[1].buttons, MsgButtons::OkCancel);
        QVERIFY(dialogs->boxes[1].title.isEmpty());
        checkSavedIcon(path("new.ico"), snapshot());
    }

    void iconAfterAMaskChangeIsClearInTheNewMaskColour()
    {
        open();
        drawA();
        // redrawpic brings the canvas in line with the pixel set straight into the model.
        ed->model.image.setPixel(30, 30, 0x000000);  // black before the change stays black
        ed->model.redrawpic();
        // The colour dialog answers black, so the mask button turns the background colour from
        // kMagenta to black.
        dialogs->colorAnswers.enqueue(QColor(Qt::black));
        ed->maskbtn->click();
        const QImage changed = snapshot();
        QCOMPARE(imagePixel(0, 0), 0x000000u);  // light magenta became black
        dialogs->fileAnswers.enqueue(path("black.ico"));
        trigger("mnuFileSaveAs");
        // With mask 0x000000 every black pixel, including (30, 30), which was black before the
        // change, must come back clear in the saved mask.
        checkSavedIcon(path("black.ico"), changed, 0x000000);
        QCOMPARE(ed->model.image.backColor, 0x000000u);  // the next New clears to it
    }

    void saveAfterOpening_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("saved");
        const QImage img = patternImage(32, 32);
        // A GIF or a cursor is saved as a bitmap of the same base name, a bitmap as itself, and an
        // icon under its own name whatever the letter case of its ending.
        QTest::newRow("a.gif as a.bmp") << "a.gif" << makeGif(img) << "a.bmp";
        QTest::newRow("x.cur as x.bmp") << "x.cur" << makeIco({icoImage(img, 24)}, true) << "x.bmp";
        QTest::newRow("a.bmp as itself") << "a.bmp" << makeBmp(img, 24) << "a.bmp";
        QTest::newRow("ICO") << "A.ICO" << makeIco({icoImage(img, 24)}) << "A.ICO";
        QTest::newRow("ico") << "b.ico" << makeIco({icoImage(img, 24)}) << "b.ico";
        QTest::newRow("Ico") << "c.Ico" << makeIco({icoImage(img, 24)}) << "c.Ico";
    }
    void saveAfterOpening()
    {
        QFETCH(QString, opened);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, saved);
        env->touch(opened, bytes);
        open();
        dialogs->fileAnswers.enqueue(env->path(opened));
        trigger("openfile");
        // Each opened picture is 32 x 32, so opening shows no size message.
        QVERIFY(dialogs->boxes.isEmpty());
        drawA();
        const QImage drawn = snapshot();
        dialogs->answers.enqueue(MsgResult::Ok);
        trigger("savefile");
        const QString target = env->path(saved);
        // An opened file needs no save dialog: Save asks for OK and then writes to the target, so
        // the only file dialog is the one Open used.
        QCOMPARE(dialogs->fileCalls.size(), 1);  // the open dialog only
        QCOMPARE(dialogs->boxes.size(), 2);
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Choose OK to save file to ") + target + u'.');
        // savesAsIcon picks which saved message and which file check apply to the row.
        if (editor::savesAsIcon(saved)) {
            QCOMPARE(dialogs->boxes[1].text, QStringLiteral("Icon saved to \r") + target + u'.');
            checkSavedIcon(target, drawn);
        } else {
            QCOMPARE(dialogs->boxes[1].text, target + QStringLiteral(" saved as BMP file."));
            checkSavedBitmap(target, drawn);
        }
        // Only the renamed rows, GIF and cursor, leave the opened file beside the new one, and its
        // bytes must be unchanged.
        if (opened != saved)
            QCOMPARE(contents(env->path(opened)), bytes);  // the opened file is left alone
        QCOMPARE(ed->state.curfile, target);
        // The caption names the file written, which the "bmp" ending may have renamed.
        QCOMPARE(ed->windowTitle(), QStringLiteral("Tessel Editor [%1]").arg(saved));
        QCOMPARE(label("infoline"), QStringLiteral("Not modified"));
    }

    void saveQuestionCancelledGoesToSaveAsWithTheLastName()
    {
        env->touch(QStringLiteral("a.bmp"), makeBmp(patternImage(32, 32), 24));
        const QByteArray before = contents(path("a.bmp"));
        open();
        dialogs->fileAnswers.enqueue(path("a.bmp"));
        trigger("openfile");
        drawA();
        // Cancel on the confirmation opens Save As, proposing the opened file's name; no answer is
        // queued, so that dialog is cancelled and only the question box appears.
        dialogs->answers.enqueue(MsgResult::Cancel);
        trigger("savefile");
        QCOMPARE(dialogs->fileCalls.size(), 2);
        QCOMPARE(dialogs->fileCalls[1].mode, FileDialogCall::Mode::Save);
        QCOMPARE(dialogs->fileCalls[1].filter, editor::saveAsFilter());
        QCOMPARE(dialogs->fileCalls[1].fileName, path("a.bmp"));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(contents(path("a.bmp")), before);
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));

        // Save As proposes the name chosen last, here in the Save As dialog itself.
        dialogs->fileAnswers.enqueue(path("b.ico"));
        trigger("mnuFileSaveAs");
        // std::nullopt cancels this second Save As explicitly; it is fileCalls[3], after the
        // cancelled Save As, the Save As that wrote b.ico, and the Open.
        dialogs->fileAnswers.enqueue(std::nullopt);
        trigger("mnuFileSaveAs");
        QCOMPARE(dialogs->fileCalls[3].fileName, path("b.ico"));
    }

    // The question on Qt's real message box, answered as a user answers it: OK saves (it once
    // read as Cancel and opened Save As instead), Cancel goes to the real save dialog.
    void saveQuestionOnTheRealBox_data()
    {
        QTest::addColumn<int>("answer");  // 0 click OK, 1 Enter, 2 click Cancel
        QTest::newRow("OK clicked") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("Cancel clicked") << 2;
    }
    void saveQuestionOnTheRealBox()
    {
        QFETCH(int, answer);
        env->touch(QStringLiteral("a.gif"), makeGif(patternImage(32, 32)));
        open();
        dialogs->fileAnswers.enqueue(path("a.gif"));
        trigger("openfile");
        drawA();
        const QImage drawn = snapshot();
        dialogs.reset();  // Qt's own dialogs from here on
        // The chained steps answer, in turn, the confirmation and then the window that follows it;
        // OK is clicked with the mouse, Enter is pressed on the default button.
        ModalAnswers user;
        if (answer == 0)
            user.clickOnBox(QMessageBox::Ok).pressOnBox(Qt::Key_Return);
        else if (answer == 1)
            user.pressOnBox(Qt::Key_Return).pressOnBox(Qt::Key_Return);
        else
            user.clickOnBox(QMessageBox::Cancel).then([&user](QWidget* w) {
                // The window after Cancel is recorded by its class name and title, with the other
                // fields left empty, then closed with Escape, which cancels the save dialog.
                user.boxes.append({QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), {}, {}, {}});
                QTest::keyClick(w, Qt::Key_Escape);
            });
        trigger("savefile");
        // unexpected counts windows no step answered; done() shows every scripted step was used.
        QCOMPARE(user.unexpected, 0);
        QVERIFY(user.done());
        QVERIFY(user.boxes.size() >= 1);
        // Saving the opened a.gif targets a.bmp, so the question names the bitmap.
        QCOMPARE(user.boxes[0].text, QStringLiteral("Choose OK to save file to ") + path("a.bmp") + u'.');
        if (answer == 2) {
            QCOMPARE(user.boxes.size(), 2);
            QCOMPARE(user.boxes[1].kind, QStringLiteral("QFileDialog"));  // Save As, cancelled
            QVERIFY(!QFile::exists(path("a.bmp")));
            QCOMPARE(label("infoline"), QStringLiteral("Modified"));
        } else {
            QCOMPARE(user.boxes.size(), 2);
            QCOMPARE(user.boxes[1].text, path("a.bmp") + QStringLiteral(" saved as BMP file."));
            checkSavedBitmap(path("a.bmp"), drawn);
            QCOMPARE(label("infoline"), QStringLiteral("Not modified"));
        }
    }

    void nameWithoutExtensionKeepsItsLetters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // A name with no ending gets ".bmp" added, and a name with another ending has that ending
        // replaced: "photo.jpeg" becomes "photo.bmp".
        QTest::newRow("smile") << "smile" << "smile.bmp";
        QTest::newRow("mytessel") << "mytessel" << "mytessel.bmp";
        QTest::newRow("photo.jpeg") << "photo.jpeg" << "photo.bmp";
    }
    void nameWithoutExtensionKeepsItsLetters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        open();
        drawA();
        const QImage drawn = snapshot();
        dialogs->fileAnswers.enqueue(env->path(typed));
        trigger("mnuFileSaveAs");
        // Exactly one file is in the folder, so the name as typed was never written alongside the
        // renamed one.
        QCOMPARE(filesInFolder(), QStringList{written});
        checkSavedBitmap(env->path(written), drawn);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].text, env->path(written) + QStringLiteral(" saved as BMP file."));
        QCOMPARE(ed->state.curfile, env->path(written));
        QCOMPARE(ed->windowTitle(), QStringLiteral("Tessel Editor [%1]").arg(written));
    }

    // --- What other programs read from the saved files -----------------------------------

    void otherProgramsReadTheSavedFiles()
    {
        const QString icotool = QStandardPaths::findExecutable(QStringLiteral("icotool"));
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        // Both programs must be on the path; without either the test is skipped rather than
        // failed.
        if (icotool.isEmpty() || convert.isEmpty())
            QSKIP("icoutils or ImageMagick is not installed");
        open();
        drawA();
        drawB();
        const QImage drawn = snapshot().convertToFormat(QImage::Format_RGB32);
        int clear = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                clear += (drawn.pixel(x, y) & 0xFFFFFF) == kMagenta;
        // The image must hold both transparent and drawn pixels, or the checks on the extracted
        // icon would test only one kind.
        QVERIFY(clear > 0 && clear < 32 * 32);  // both transparent and drawn pixels
        dialogs->fileAnswers.enqueue(path("made.ico"));
        trigger("mnuFileSaveAs");
        dialogs->fileAnswers.enqueue(path("made.bmp"));
        trigger("mnuFileSaveAs");
        // Runs a program, waiting up to 20000 ms, and gives its exit code with everything it wrote
        // to standard output.
        auto run = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            p.waitForFinished(20000);
            return std::make_pair(p.exitCode(), p.readAllStandardOutput());
        };

        // icotool lists one 32 x 32 image; extracted, the mask colour's pixels are clear.
        auto [listed, listing] = run(icotool, {QStringLiteral("-l"), path("made.ico")});
        QCOMPARE(listed, 0);
        // The listing must name a single 32 x 32 image at 32 bits with no palette.
        QCOMPARE(QString::fromUtf8(listing).trimmed(),
                 QStringLiteral("--icon --index=1 --width=32 --height=32 --bit-depth=32 --palette-size=0"));
        auto [extracted, unused] =
            run(icotool, {QStringLiteral("-x"), QStringLiteral("-o"), path("made.png"), path("made.ico")});
        QCOMPARE(extracted, 0);
        // Pixels in the mask colour must be fully transparent in the PNG; the others must equal
        // the drawn pixels exactly, alpha included, since the RGB32 snapshot is opaque.
        const QImage png = QImage(path("made.png")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(png.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb want = drawn.pixel(x, y);
                if ((want & 0xFFFFFF) == kMagenta)
                    QCOMPARE(qAlpha(png.pixel(x, y)), 0);
                else
                    QCOMPARE(png.pixel(x, y), want);
            }

        // ImageMagick reads the bitmap's pixels as the editor holds them.
        auto [converted, rgb] = run(convert, {path("made.bmp"), QStringLiteral("-depth"), QStringLiteral("8"),
                                              QStringLiteral("rgb:-")});
        QCOMPARE(converted, 0);
        // Raw 8-bit RGB gives 3 bytes per pixel, 32 x 32 x 3 = 3072 in all; pixel (1, 2) starts at
        // byte 3 × (32 × 2 + 1) = 195.
        QCOMPARE(rgb.size(), 32 * 32 * 3);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const auto* px = reinterpret_cast<const uchar*>(rgb.constData()) + 3 * (32 * y + x);
                QCOMPARE(qRgb(px[0], px[1], px[2]), drawn.pixel(x, y));
            }
    }

    // --- Closing --------------------------------------------------------------------------

    void closePaths_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QString>("saveAs");  // empty: the save dialog is cancelled
        QTest::addColumn<bool>("closes");
        // Unmodified, the editor closes without asking, so the row's queued Ok is never used; Yes
        // to "Exit without Saving?" closes without a save; No opens the save dialog, and a chosen
        // name is written before the editor closes, while a cancelled dialog keeps it open.
        QTest::newRow("not modified") << false << MsgResult::Ok << QString() << true;
        QTest::newRow("modified, Yes: no save") << true << MsgResult::Yes << QString() << true;
        QTest::newRow("modified, No, saved") << true << MsgResult::No << "closing.ico" << true;
        QTest::newRow("modified, No, bitmap saved") << true << MsgResult::No << "closing.bmp" << true;
        QTest::newRow("modified, No, cancelled: stays open") << true << MsgResult::No << QString() << false;
    }
    void closePaths()
    {
        QFETCH(bool, modified);
        QFETCH(MsgResult, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        open();
        drawA();
        const QImage drawn = snapshot();
        // Marking the drawing as not modified is what makes the editor skip the exit question.
        if (!modified)
            ed->setModified(QStringLiteral("Not modified"));
        dialogs->answers.enqueue(answer);
        if (!saveAs.isEmpty())
            dialogs->fileAnswers.enqueue(env->path(saveAs));
        trigger("mnuFileExit");

        if (modified) {
            QVERIFY(!dialogs->boxes.isEmpty());
            QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Exit without Saving?"));
            QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Exit"));
            QCOMPARE(dialogs->boxes[0].buttons, MsgButtons::YesNo);
        } else {
            QVERIFY(dialogs->boxes.isEmpty());
        }
        // Only a No answer reaches the save dialog, which must use the first closing filter.
        const bool dialogShown = answer == MsgResult::No;
        QCOMPARE(dialogs->fileCalls.size(), dialogShown ? 1 : 0);
        if (dialogShown) {
            QCOMPARE(dialogs->fileCalls[0].mode, FileDialogCall::Mode::Save);
            QCOMPARE(dialogs->fileCalls[0].filter, editor::firstClosingFilter());
        }
        // Either just the chosen file was written or nothing was.
        QCOMPARE(filesInFolder(), saveAs.isEmpty() ? QStringList() : QStringList{saveAs});
        if (!saveAs.isEmpty())
            QCOMPARE(dialogs->boxes.size(), 2);  // the question and the saved message
        QCOMPARE(closed(), closes);
        // When the close is refused the editor must be exactly as before, with the exit question
        // as its only box.
        if (!closes) {
            QVERIFY(ed->isVisible());
            QCOMPARE(snapshot(), drawn);
            QVERIFY(canvasShowsImage());
            QCOMPARE(label("infoline"), QStringLiteral("Modified"));
            QCOMPARE(dialogs->boxes.size(), 1);
        }
    }

    // The first save dialog, by any route, starts in the user's Pictures folder (else home),
    // not in whatever folder the program runs in; later ones propose the name last chosen.
    void firstSaveStartsInThePicturesFolder_data()
    {
        QTest::addColumn<QString>("route");     // "save", "save as" or "close"
        QTest::addColumn<QString>("pictures");  // the home's Pictures folder; empty: none
        QTest::newRow("Save") << "save" << "Pictures";
        QTest::newRow("Save As") << "save as" << "Pictures";
        QTest::newRow("closing") << "close" << "Pictures";
        QTest::newRow("Save As, no Pictures folder") << "save as" << "";
    }
    void firstSaveStartsInThePicturesFolder()
    {
        QFETCH(QString, route);
        QFETCH(QString, pictures);
        // An empty name makes the temporary home without a Pictures folder, so the dialog must
        // start in home.path() instead.
        TemporaryHome home(pictures);
        open();
        drawA();
        dialogs->fileAnswers.enqueue(path("first.ico"));
        if (route == u"close") {
            dialogs->answers.enqueue(MsgResult::No);
            // Closing the window directly goes through the same exit question; No leads to the
            // save dialog, which writes first.ico.
            ed->close();
        } else {
            trigger(route == u"save" ? "savefile" : "mnuFileSaveAs");
        }
        QCOMPARE(dialogs->fileCalls.size(), 1);
        QCOMPARE(dialogs->fileCalls[0].mode, FileDialogCall::Mode::Save);
        QCOMPARE(dialogs->fileCalls[0].initialDir, pictures.isEmpty() ? home.path() : home.pictures());
        QVERIFY(QFileInfo::exists(path("first.ico")));
        // After the closing route the editor is gone, so the second Save As is tried only on the
        // other routes.
        if (route == u"close")
            return;
        // No answer is queued, so this Save As is cancelled; its proposed name must be the one
        // written first.
        trigger("mnuFileSaveAs");  // cancelled
        QCOMPARE(dialogs->fileCalls.size(), 2);
        QCOMPARE(dialogs->fileCalls[1].fileName, path("first.ico"));
    }

    void closingSaveShowsTheFilterLastSet()
    {
        open();
        // No file answer is queued, so Open's dialog is cancelled, yet its filter is kept.
        trigger("openfile");  // cancelled; the filter is set all the same
        drawA();
        dialogs->answers.enqueue(MsgResult::No);
        dialogs->fileAnswers.enqueue(path("last.bmp"));
        ed->close();
        // The closing save is the second file dialog and shows the open filter instead of the
        // first closing filter; it still writes last.bmp and the editor closes.
        QCOMPARE(dialogs->fileCalls.size(), 2);
        QCOMPARE(dialogs->fileCalls[1].filter, editor::openFilter());
        QVERIFY(closed());
        QVERIFY(QFileInfo::exists(path("last.bmp")));
    }

    // --- A failed write keeps the old file and is reported ----------------------------------

    void failedWritesKeepTheOldFileAndAreReported_data()
    {
        QTest::addColumn<QString>("route");  // "save as", "save" (after opening) or "close"
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("fileTooLarge");  // else the target is a folder
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The expected texts are compared letter for letter, spacing before the colon included.
        const QString full = QStringLiteral("An Error has occurred.\rNumber :61\rDescription: Disk full");
        const QString folder = QStringLiteral("An Error has occurred.\rNumber :75\rDescription: Path/File access error");
        QTest::newRow("icon, Save As") << "save as" << "old.ico" << true << "Icon Create Error" << full;
        QTest::newRow("bitmap, Save As") << "save as" << "old.bmp" << true << "Bitmap Create Error" << full;
        QTest::newRow("bitmap, Save") << "save" << "old.bmp" << true << "Bitmap Create Error" << full;
        QTest::newRow("icon, on closing") << "close" << "old.ico" << true << "Icon Create Error" << full;
        QTest::newRow("bitmap, on closing") << "close" << "old.bmp" << true << "Bitmap Create Error" << full;
        QTest::newRow("bitmap onto a folder, Save As") << "save as" << "dir.bmp" << false << "Bitmap Create Error"
                                                        << folder;
    }
    void failedWritesKeepTheOldFileAndAreReported()
    {
        QFETCH(QString, route);
        QFETCH(QString, target);
        QFETCH(bool, fileTooLarge);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QByteArray old = makeBmp(patternImage(8, 8), 24);
        // A full disk is simulated by writing an old file and then limiting file size; a write
        // onto a folder is simulated by making a folder with the target's name.
        if (fileTooLarge)
            env->touch(target, old);
        else
            QDir(env->folder()).mkdir(target);
        open();
        // The Save route first opens the 8 x 8 target, which also shows the size message, so later
        // checks look only at the last box.
        if (route == QLatin1String("save")) {
            dialogs->fileAnswers.enqueue(env->path(target));
            trigger("openfile");
        }
        drawA();
        const QImage drawn = snapshot();
        const QString fileBefore = ed->state.curfile;
        const QString captionBefore = ed->windowTitle();
        const QStringList listed = filesInFolder();
        {
            // The limit allows ten bytes more than the old 8 x 8 bitmap, so a 32 x 32 picture
            // can't fit; it lives only inside these braces, so the checks after them run without
            // it.
            std::optional<FileSizeLimit> limit;
            if (fileTooLarge)
                limit.emplace(old.size() + 10);
            if (route == QLatin1String("save as")) {
                dialogs->fileAnswers.enqueue(env->path(target));
                trigger("mnuFileSaveAs");
            } else if (route == QLatin1String("save")) {
                dialogs->answers.enqueue(MsgResult::Ok);
                trigger("savefile");
            } else {
                dialogs->answers.enqueue(MsgResult::No);
                dialogs->fileAnswers.enqueue(env->path(target));
                // On closing, No to the exit question leads to the save dialog, which answers with
                // the target.
                ed->close();
            }
        }
        QVERIFY(!dialogs->boxes.isEmpty());
        const MessageBoxCall& box = dialogs->boxes.last();
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        if (fileTooLarge)
            QCOMPARE(contents(env->path(target)), old);
        QCOMPARE(filesInFolder(), listed);  // no temporary file left behind
        QVERIFY(!closed());                 // a closing editor stays open
        QCOMPARE(snapshot(), drawn);
        QCOMPARE(label("infoline"), QStringLiteral("Modified"));
        QCOMPARE(ed->windowTitle(), captionBefore);
        // An icon keeps the new name; a bitmap leaves everything as before the save.
        QCOMPARE(ed->state.curfile, editor::savesAsIcon(target) ? env->path(target) : fileBefore);
    }

    // --- The "bmp" ending asks before replacing another file --------------------------------

    void bmpEndingAsksBeforeReplacingAnotherFile_data()
    {
        QTest::addColumn<QString>("route");  // "save as", "save" (after opening `chosen`) or "close"
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<MsgResult>("answer");
        // Each row has a file the user never chose standing at the name the "bmp" ending produces:
        // typing "smile" or "x.cur" in Save As, saving an opened a.gif, or closing as p.gif.
        QTest::newRow("Save As smile, smile.bmp kept") << "save as" << "smile" << "smile.bmp" << MsgResult::No;
        QTest::newRow("Save As smile, smile.bmp replaced") << "save as" << "smile" << "smile.bmp" << MsgResult::Yes;
        QTest::newRow("Save As x.cur, x.bmp kept") << "save as" << "x.cur" << "x.bmp" << MsgResult::No;
        QTest::newRow("Save of a.gif, a.bmp kept") << "save" << "a.gif" << "a.bmp" << MsgResult::No;
        QTest::newRow("Save of a.gif, a.bmp replaced") << "save" << "a.gif" << "a.bmp" << MsgResult::Yes;
        QTest::newRow("closing as p.gif, p.bmp kept") << "close" << "p.gif" << "p.bmp" << MsgResult::No;
    }
    void bmpEndingAsksBeforeReplacingAnotherFile()
    {
        QFETCH(QString, route);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(MsgResult, answer);
        const QByteArray other("somebody else's file");
        // The file in the way holds plain bytes, so its survival is proved byte for byte.
        env->touch(written, other);
        if (route == QLatin1String("save"))
            env->touch(chosen, makeGif(patternImage(32, 32)));
        open();
        if (route == QLatin1String("save")) {
            dialogs->fileAnswers.enqueue(env->path(chosen));
            trigger("openfile");
        }
        drawA();
        const QImage drawn = snapshot();
        // On the Save route the editor's file is expected to be the bitmap's name even when No
        // ends the save; elsewhere nothing had been saved, so it stays empty.
        const QString fileBefore = route == QLatin1String("save") ? env->path(written) : QString();
        // Save As asks the replace question first, at index 0; Save asks it after the OK
        // confirmation and closing after the exit question, both at index 1, so the answers are
        // queued in that order.
        int question = 0;  // index of the replace question among the boxes
        if (route == QLatin1String("save as")) {
            dialogs->fileAnswers.enqueue(env->path(chosen));
            dialogs->answers.enqueue(answer);
            trigger("mnuFileSaveAs");
        } else if (route == QLatin1String("save")) {
            dialogs->answers.enqueue(MsgResult::Ok);
            dialogs->answers.enqueue(answer);
            trigger("savefile");
            question = 1;
        } else {
            dialogs->answers.enqueue(MsgResult::No);
            dialogs->fileAnswers.enqueue(env->path(chosen));
            dialogs->answers.enqueue(answer);
            ed->close();
            question = 1;
        }
        QVERIFY(dialogs->boxes.size() > question);
        const MessageBoxCall& asked = dialogs->boxes[question];
        QCOMPARE(asked.text, env->path(written) + QStringLiteral(" already exists.\rDo you want to replace it?"));
        QCOMPARE(asked.title, QStringLiteral("Replace File"));
        QCOMPARE(asked.buttons, MsgButtons::YesNo);
        if (answer == MsgResult::Yes) {
            // Yes adds only the saved message after the question, and the bitmap then holds the
            // drawing.
            QCOMPARE(dialogs->boxes.size(), question + 2);
            QCOMPARE(dialogs->boxes.last().text, env->path(written) + QStringLiteral(" saved as BMP file."));
            checkSavedBitmap(env->path(written), drawn);
            QCOMPARE(label("infoline"), QStringLiteral("Not modified"));
        } else {
            // No ends the save: nothing written, nothing else said, the editor as it was.
            QCOMPARE(dialogs->boxes.size(), question + 1);
            QCOMPARE(contents(env->path(written)), other);
            // The chosen name is never written either; only on the Save route does it exist, as
            // the GIF opened at the start.
            QVERIFY(!QFileInfo::exists(env->path(chosen)) || route == QLatin1String("save"));
            QVERIFY(!closed());
            QCOMPARE(snapshot(), drawn);
            QCOMPARE(label("infoline"), QStringLiteral("Modified"));
            QCOMPARE(ed->state.curfile, fileBefore);
        }
    }

    void namesTheUserChoseAreNotAskedAgain_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("name");
        QTest::newRow("Save As onto an existing bitmap") << "save as" << "same.bmp";
        QTest::newRow("Save As onto an existing icon") << "save as" << "same.ico";
        QTest::newRow("Save of the opened bitmap") << "save" << "same.bmp";
    }
    void namesTheUserChoseAreNotAskedAgain()
    {
        QFETCH(QString, route);
        QFETCH(QString, name);
        // The file set up at the name must match its kind, icon or bitmap, so that it opens and
        // saves as that kind.
        env->touch(name, editor::savesAsIcon(name) ? makeIco({icoImage(patternImage(32, 32), 24)})
                                                   : makeBmp(patternImage(32, 32), 24));
        open();
        if (route == QLatin1String("save")) {
            dialogs->fileAnswers.enqueue(env->path(name));
            trigger("openfile");
        }
        drawA();
        const QImage drawn = snapshot();
        if (route == QLatin1String("save")) {
            dialogs->answers.enqueue(MsgResult::Ok);
            // Saving the opened file shows only the OK confirmation and the saved message.
            trigger("savefile");
            QCOMPARE(dialogs->boxes.size(), 2);
        } else {
            dialogs->fileAnswers.enqueue(env->path(name));
            trigger("mnuFileSaveAs");
            // A name picked in Save As shows only the saved message, with no question about
            // replacing it.
            QCOMPARE(dialogs->boxes.size(), 1);
        }
        // The last box must be the saved message, not a replace question.
        QVERIFY(!dialogs->boxes.last().text.contains(QStringLiteral("already exists")));
        if (editor::savesAsIcon(name))
            checkSavedIcon(env->path(name), drawn);
        else
            checkSavedBitmap(env->path(name), drawn);
    }
};

// QTEST_MAIN provides main() for the test class; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestEditorFileOps)
#include "tst_editorfileops.moc"
