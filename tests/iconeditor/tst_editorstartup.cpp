// SPDX-License-Identifier: GPL-3.0-or-later
// The editor together with the main window: the start-up option, the Tools entry, the icon
// box's picture taken at load, and the way back to the main window.

#include "../explorer/mainwindowsession.h"
#include "editform.h"
#include "editorwindows.h"
#include "fixtures.h"
#include "surfacebox.h"

#include <QMenu>

using namespace fern;
using namespace fern::test;

class TestEditorStartup : public QObject, protected MainWindowSession {
    Q_OBJECT

    editor::EditForm* editorWindow() const
    {
        // Gives null while no editor is loaded under "editform", which is how
        // withoutTheOptionNoEditor and aConfiguredIconEditorIsNotTheBuiltInOne check that no
        // built-in editor was opened.
        return WindowRegistry::instance().existing<editor::EditForm>(QStringLiteral("editform"));
    }

private slots:
    // Runs once, before any test, so that the registry can create the "editform" window that
    // start-up and the Tools entry ask for.
    void initTestCase() { registerEditorWindows(); }
    void init() { beginSession(); }
    void cleanup()
    {
        // The modified mark is cleared first because a modified editor stops its closing with an
        // "Exit without Saving?" question, as closingTheMainWindowStopsWhileTheEditorKeepsItsWork
        // shows; unloading then finds no unsaved work to ask about.
        if (editor::EditForm* ed = editorWindow())
            ed->setModified(QStringLiteral("Not modified"));
        // Unloading is harmless when no editor was created, so every test, including those that
        // open none, ends the same way.
        WindowRegistry::instance().unload(QStringLiteral("editform"));
        endSession();
    }

    void startOptionShowsTheEditorInFront()
    {
        // The option is written before start(), because the start-up reads it then;
        // withoutTheOptionNoEditor is the same start without it.
        writesetting(QStringLiteral("sttessel"), QStringLiteral("1"));
        start();
        editor::EditForm* ed = editorWindow();
        QVERIFY(ed);
        QVERIFY(ed->isVisible());
        // With the editor in front, the main window is both shown minimized and records Minimized
        // as its start state.
        QVERIFY(form->isMinimized());
        QCOMPARE(form->startState(), WindowState::Minimized);
        // Nothing was in the icon box: a blank image.
        QCOMPARE(ed->model.image.image().pixel(10, 10) & 0xFFFFFF, 0xFF00FFu);

        // "&Fernscope" brings the main window back in its normal state; the editor stays.
        ed->action(QStringLiteral("mnuFernscope"))->trigger();
        QVERIFY(!form->isMinimized());
        QVERIFY(form->isVisible());
        QVERIFY(ed->isVisible());
    }

    void withoutTheOptionNoEditor()
    {
        start();
        QVERIFY(!editorWindow());
        QVERIFY(!form->isMinimized());
    }

    void toolsEntryOpensTheEditorAndTakesTheIcon()
    {
        // Rows 0 to 15 are yellow and rows 16 to 31 green, so the top and bottom halves of the
        // copied picture can be told apart.
        QImage img = solidImage(32, 32, qRgb(0, 128, 0));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                img.setPixel(x, y, qRgb(255, 255, 0));
        env->touch(QStringLiteral("two.ico"), makeIco({icoImage(img, 24)}));
        start();
        // Selecting the file puts its icon into dllpicbox, and the Tools entry takes its picture
        // from that box.
        click(QStringLiteral("two.ico"));
        QVERIFY(form->dllpicbox->isVisible());
        QAction* entry = act(QStringLiteral("mnuToolsTool(3)"));
        QCOMPARE(entry->text(), QStringLiteral("Tessel Edit"));
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F4));
        entry->trigger();
        editor::EditForm* ed = editorWindow();
        QVERIFY(ed);
        QVERIFY(ed->isVisible());
        QVERIFY(form->isMinimized());
        // The icon box's picture, scaled into the 32 x 32 image and shown on the canvas.
        QCOMPARE(ed->model.image.image().pixel(5, 3) & 0xFFFFFF, 0xFFFF00u);
        QCOMPARE(ed->model.image.image().pixel(20, 28) & 0xFFFFFF, 0x008000u);
        // The canvas draws each cell as 8 x 8 pixels, so cell (20, 28) covers canvas x 160 to 167
        // and y 224 to 231; the offset of 3 samples inside that cell.
        QCOMPARE(ed->model.canvas.image().pixel(20 * 8 + 3, 28 * 8 + 3) & 0xFFFFFF, 0x008000u);
        QCOMPARE(ed->infoline->text(), QStringLiteral("Not Modified"));

        // A second use of the entry keeps the same editor.
        form->showNormal();
        // Triggering again while the editor exists must reuse it: the pointer from the registry is
        // unchanged.
        entry->trigger();
        QCOMPARE(editorWindow(), ed);
    }

    bool listed(const QString& name) const
    {
        // A linear scan of the file list's rows, comparing whole entry names.
        for (int row = 0; row < form->file1->listCount(); ++row)
            if (form->file1->entry(row) == name)
                return true;
        return false;
    }

    void aSaveIsListedAndClosingBringsTheMainWindowBack()
    {
        start();
        act(QStringLiteral("mnuToolsTool(3)"))->trigger();
        editor::EditForm* ed = editorWindow();
        QVERIFY(ed && form->isMinimized());
        QVERIFY(!listed(QStringLiteral("drawn.ico")));
        ed->model.image.setPixel(3, 3, 0x0000FF);
        ed->setModified(QStringLiteral("Modified"));
        // The queued path answers the Save As dialog, so the file is written to drawn.ico in the
        // test directory.
        dialogs->fileAnswers.enqueue(env->path(QStringLiteral("drawn.ico")));
        ed->action(QStringLiteral("mnuFileSaveAs"))->trigger();
        QVERIFY(listed(QStringLiteral("drawn.ico")));
        // Saving lists the new file but does not restore the main window; only closing the editor
        // does.
        QVERIFY(form->isMinimized());

        // The QPointer turns null once the editor is deleted, and delivering the posted
        // DeferredDelete events runs any pending deleteLater before the check.
        QPointer<editor::EditForm> closing = ed;
        ed->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closing.isNull());
        QVERIFY(form->isVisible());
        QVERIFY(!form->isMinimized());
    }

    void closingTheMainWindowStopsWhileTheEditorKeepsItsWork()
    {
        start();
        act(QStringLiteral("mnuToolsTool(3)"))->trigger();
        QPointer<editor::EditForm> ed = editorWindow();
        ed->model.image.setPixel(3, 3, 0x0000FF);
        ed->setModified(QStringLiteral("Modified"));
        // "Exit without Saving?" No, then the save dialog cancelled: both windows stay.
        dialogs->answers.enqueue(MsgResult::No);
        // Answering No and then finding no queued file answer cancels the save dialog, so close()
        // refuses and returns false.
        QVERIFY(!form->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ed);
        QVERIFY(ed->isVisible());
        QVERIFY(form->isVisible());
        QCOMPARE(ed->model.image.image().pixel(3, 3) & 0xFFFFFF, 0x0000FFu);
        QCOMPARE(ed->infoline->text(), QStringLiteral("Modified"));
        // Exactly one question box and one file dialog were shown during the refused close.
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->fileCalls.size(), 1);

        // Yes lets both close.
        dialogs->answers.enqueue(MsgResult::Yes);
        // Yes allows the close; once the deferred deletes run, the editor is gone.
        QVERIFY(form->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ed);
    }

    void aConfiguredIconEditorIsNotTheBuiltInOne()
    {
        // Naming another icon editor in the "ieditor" setting makes the Tools entry skip the
        // built-in editor.
        writesetting(QStringLiteral("ieditor"), QStringLiteral("iconed"));
        start();
        act(QStringLiteral("mnuToolsTool(3)"))->trigger();
        QVERIFY(!editorWindow());
    }
};

QTEST_MAIN(TestEditorStartup)
#include "tst_editorstartup.moc"
