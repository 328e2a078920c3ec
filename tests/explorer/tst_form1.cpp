// SPDX-License-Identifier: GPL-3.0-or-later
#include "dirlistbox.h"
#include "drivelistbox.h"
#include "drives.h"
#include "filelistbox.h"
#include "fixtures.h"
#include "form1.h"
#include "mainwindowsession.h"
#include "scripteddialogs.h"
#include "settingsstore.h"
#include "startup.h"
#include "statuspanels.h"
#include "testenv.h"
#include "windowregistry.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace fern;
using namespace fern::test;

// init and cleanup wrap each test and data row in a fresh session, so settings written with
// writesetting affect only that row's start.
class TestForm1 : public QObject, protected MainWindowSession {
    Q_OBJECT

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    // Default settings: all files listed, the normal 512 by 256 size, centred, not minimised and
    // with no message box.
    void startsWithAllFilesSizedAndCentred()
    {
        start();
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Fernscope v2.1a - *.*"));
        QCOMPARE(form->frameGeometry().size(), QSize(512, 256));
        // QRect::center rounds down, so a 512 by 256 frame centred at (511, 383) runs from x 256
        // to 767 and from y 256 to 511.
        QCOMPARE(form->frameGeometry().center(), QPoint(511, 383));
        QCOMPARE(form->file1->path(), env->folder());
        QVERIFY(!form->isMinimized());
        // The tool window exists after the first layout, hidden, below the main window.
        auto* tool = WindowRegistry::instance().existing(QStringLiteral("picformmdi"));
        QVERIFY(tool);
        QVERIFY(!tool->isVisible());
        // Its frame, once framed like the main window, starts just below the main window's.
        QCOMPARE(tool->geometry().top() - (form->geometry().top() - form->frameGeometry().top()),
                 form->frameGeometry().bottom() + 1);
        // A clean start must show no message box at all.
        QVERIFY(dialogs->boxes.isEmpty());
    }

    void patternAndCaptionFromFilters_data()
    {
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QString>("ufilters");
        QTest::addColumn<QString>("caption");
        // "1" stands for all files, which shows as *.* in the caption.
        QTest::newRow("all") << "1" << "" << "Fernscope v2.1a - *.*";
        // With no digit set, and with a string that is no digits at all, the caption falls back to
        // *.*.
        QTest::newRow("none chosen") << "0000000000000" << "" << "Fernscope v2.1a - *.*";
        // Digits 1 and 6 are set; the caption lists their patterns, then the extra pattern in
        // lower case, each after a semicolon, so of the three files only a.bmp matches.
        QTest::newRow("bmp, gif and extra") << "0100001000000" << "*.PSD" << "Fernscope v2.1a - ;*.bmp;*.gif;*.psd";
        QTest::newRow("garbage") << "abc" << "" << "Fernscope v2.1a - *.*";
    }
    void patternAndCaptionFromFilters()
    {
        QFETCH(QString, filters);
        QFETCH(QString, ufilters);
        QFETCH(QString, caption);
        writesetting(QStringLiteral("filters"), filters);
        writesetting(QStringLiteral("ufilters"), ufilters);
        env->touch(QStringLiteral("a.bmp"));
        env->touch(QStringLiteral("b.txt"));
        env->touch(QStringLiteral("c.txt"));
        start();
        QCOMPARE(form->windowTitle(), caption);
        // Under *.* all three files are listed; every other caption here matches only a.bmp.
        const int listed = caption.endsWith("*.*") ? 3 : 1;
        QCOMPARE(form->file1->listCount(), listed);
        // The object count of the first listing counts the listed files only.
        const QString count = panel("obj");
        // The pattern accepts "3 Objects." as well as "1 Object ", since the panel uses the
        // singular for one and ends in either a full stop or a space.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1 Objects?[. ]$").arg(listed)).match(count).hasMatch(),
                 qPrintable(count));
    }

    void hiddenFilesAndFoldersAreNotListed()
    {
        env->touch(QStringLiteral(".secret.bmp"));
        env->touch(QStringLiteral("shown.bmp"));
        QVERIFY(QDir(env->folder()).mkdir(QStringLiteral(".cache")));
        QVERIFY(QDir(env->folder()).mkdir(QStringLiteral("pics")));
        start();
        // Names starting with a dot are left out of both lists, while the visible file and folder
        // stay.
        QCOMPARE(form->file1->listCount(), 1);
        QCOMPARE(form->file1->entry(0), QStringLiteral("shown.bmp"));
        QStringList folders;
        for (int i = 0; i < form->Dir1->count(); ++i)
            folders << form->Dir1->item(i)->text().trimmed();
        QVERIFY2(folders.contains(QStringLiteral("pics")), qPrintable(folders.join(u',')));
        QVERIFY2(!folders.contains(QStringLiteral(".cache")), qPrintable(folders.join(u',')));
    }

    void toolsMenuFromSettings()
    {
        // The heditor value is a digit, a slash and a path; the menu entry is named after the
        // file's base name, capitalised and without its extension.
        writesetting(QStringLiteral("heditor"), QStringLiteral("1/") + env->path("ghex.bin"));
        env->touch(QStringLiteral("ghex.bin"));
        writesetting(QStringLiteral("adv2"), QStringLiteral("xdg-open"));
        start();
        // Slots 0 and 3 show their names without any setting being written.
        QCOMPARE(act("mnuToolsTool(0)")->text(), QStringLiteral("Pbrush"));
        QVERIFY(act("mnuToolsTool(0)")->isVisible());
        // Slots 2 and 6 stay hidden with these settings.
        QVERIFY(!act("mnuToolsTool(2)")->isVisible());
        QCOMPARE(act("mnuToolsTool(3)")->text(), QStringLiteral("Tessel Edit"));
        QCOMPARE(act("mnuToolsTool(4)")->text(), QStringLiteral("Ghex"));
        QVERIFY(!act("mnuToolsTool(6)")->isVisible());
        // A command from adv2 is shown with only its first letter raised: "xdg-open" becomes
        // "Xdg-open".
        QCOMPARE(act("mnuToolsTool(7)")->text(), QStringLiteral("Xdg-open"));
        QCOMPARE(act("mnuToolsTool(7)")->shortcut(), QKeySequence(Qt::Key_F7));
        // Slot 7 takes F7 but slot 10 takes F11, so shortcuts do not simply follow the slot
        // number.
        QCOMPARE(act("mnuToolsTool(10)")->shortcut(), QKeySequence(Qt::Key_F11));
        QVERIFY(form->mnuTools->menuAction()->isVisible());
    }

    void addtoolsOffHidesTheToolsMenu()
    {
        // With addtools set to "0" the whole Tools menu leaves the menu bar.
        writesetting(QStringLiteral("addtools"), QStringLiteral("0"));
        start();
        QVERIFY(!form->mnuTools->menuAction()->isVisible());
    }

    void startStatesAndSwatch_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("minimised");
        // Both startmin and sttessel start the window minimised; any value but "1", such as "yes"
        // or "2", leaves it normal.
        QTest::newRow("startmin") << "startmin" << "1" << true;
        QTest::newRow("sttessel") << "sttessel" << "1" << true;
        QTest::newRow("startmin junk") << "startmin" << "yes" << false;
        QTest::newRow("startmin out of range") << "startmin" << "2" << false;
    }
    void startStatesAndSwatch()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, minimised);
        writesetting(key, value);
        // maskcol is set on every row, so the swatch colour is checked under each start state.
        writesetting(QStringLiteral("maskcol"), QStringLiteral("12"));
        start();
        QCOMPARE(form->isMinimized(), minimised);
        QCOMPARE(form->Shape1->palette().color(QPalette::Window), QColor(255, 0, 0));
        if (minimised) {
            // A minimised start must still restore to the normal 512 by 256 size.
            form->showNormal();
            QCOMPARE(form->frameGeometry().size(), QSize(512, 256));
        }
    }

    void statusBarCountsAndSelections()
    {
        start();
        QCOMPARE(panel("obj"), QStringLiteral("0 Objects."));
        QCOMPARE(panel("sel"), QStringLiteral("No items selected."));
        env->touch(QStringLiteral("only.bmp"));
        // The file list is re-read first; the object panel is updated only when Dir1 is refreshed
        // after it.
        form->mnuFileRefresh_Click();
        form->Dir1->refresh();
        // A plain count ends with a full stop and uses the singular for one object.
        QCOMPARE(panel("obj"), QStringLiteral("1 Object."));
        form->file1->setListIndex(0);
        // After showselection both panels end with a space instead of a full stop, and a single
        // selection is named by its row index.
        form->showselection(QStringLiteral("No items selected."));
        QCOMPARE(panel("obj"), QStringLiteral("1 Object "));
        QCOMPARE(panel("sel"), QStringLiteral("Item 0 Selected "));
        for (const char* n : {"b.gif", "c.jpg", "d.txt"})
            env->touch(QString::fromLatin1(n));
        form->Dir1->refresh();
        QCOMPARE(panel("obj"), QStringLiteral("4 Objects."));
        // Rows 0, 2 and 3 make three selected, so the plural wording is used.
        for (int row : {0, 2, 3})
            form->file1->setSelected(row, true);
        form->showselection(QStringLiteral("No items selected."));
        QCOMPARE(panel("sel"), QStringLiteral("3 Items selected "));
        QCOMPARE(form->findChild<QLabel*>("sel")->toolTip(), QStringLiteral("Number of items selected"));
        QCOMPARE(panel("obj"), QStringLiteral("4 Objects "));
    }

    void focusArrivalSelectsTheCurrentEntry()
    {
        env->touch(QStringLiteral("a.txt"));
        env->touch(QStringLiteral("b.txt"));
        start();
        form->file1->setListIndex(1);
        form->file1->setSelected(1, false);
        emit form->file1->focusArrived();
        // Focus arriving on the list selects its current row again after it was cleared.
        QVERIFY(form->file1->isSelected(1));
        form->autoBtn->setText(QStringLiteral("Play"));  // a slide show leaves the selection alone
        form->file1->setSelected(1, false);
        emit form->file1->focusArrived();
        // While the button reads Play the selection is not restored.
        QVERIFY(!form->file1->isSelected(1));
        form->autoBtn->setText(QStringLiteral("Auto"));
    }

    void clickSetsTheCurrentFileKeepingItsCase()
    {
        env->touch(QStringLiteral("Photo.JPG"));
        start();
        form->file1->setListIndex(0);
        emit form->file1->entryClicked();
        // picname holds the full path and picfname only the name, both with the file's own upper
        // and lower case.
        QCOMPARE(form->picname, env->path("Photo.JPG"));
        QCOMPARE(form->picfname, QStringLiteral("Photo.JPG"));
        QCOMPARE(panel("fname1"), QStringLiteral("Photo.JPG"));
        QVERIFY(form->file1->isSelected(0));
    }

    void unreadableDriveFallsBackToTheLastGoodOne()
    {
        const QString gone = QStringLiteral("/no-such-floppy");
        // The drive list is injected: "/" can be read, the second entry cannot.
        setDriveSource([gone] { return QStringList{QStringLiteral("/"), gone}; });
        start();
        // Drives are reloaded so that the injected list replaces the one read at start.
        form->Drive1->reloadDrives();
        QString before = form->Dir1->path();
        form->Drive1->setDrive(gone);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Disk Error"));
        // The message parts are joined by carriage returns, and error number 68 is shown with its
        // description.
        QCOMPARE(dialogs->boxes[0].text,
                 QStringLiteral("A Disk Error has occurred.\rNumber :68\rDescription: Device unavailable"));
        // After the error the drive box, olddrive and the caption all return to "/" and the folder
        // does not change.
        QCOMPARE(form->Drive1->drive(), QStringLiteral("/"));
        QCOMPARE(form->olddrive, QStringLiteral("/"));
        QCOMPARE(form->Dir1->path(), before);
        QCOMPARE(form->Text2->text(), QStringLiteral("Contents of /"));
    }

    void folderChangeShowsTheWholePath()
    {
        QDir(env->folder()).mkpath(QStringLiteral("a rather long folder name/inner"));
        start();
        QString inner = env->path(QStringLiteral("a rather long folder name/inner"));
        form->Dir1->setPath(inner);
        // The full path is shown, however long, and the tooltip repeats it in case the label is
        // cut.
        QCOMPARE(form->Text1->text(), QStringLiteral("Contents of ") + inner);
        QCOMPARE(form->Text1->toolTip(), form->Text1->text());
        QCOMPARE(form->file1->path(), inner);
    }

    void vanishedFolderGivesAnErrorBox()
    {
        QDir(env->folder()).mkpath(QStringLiteral("brief"));
        start();
        form->Dir1->setPath(env->path(QStringLiteral("brief")));
        // The folder is removed after being opened, so only the refresh finds it gone.
        QDir(env->path(QStringLiteral("brief"))).removeRecursively();
        form->mnuFileRefresh_Click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("File Error"));
        QCOMPARE(dialogs->boxes[0].text,
                 QStringLiteral("An Error has occurred.\rNumber :53\rDescription: File not found"));
        // After the error the file list is left empty rather than showing stale entries.
        QCOMPARE(form->file1->listCount(), 0);
    }

    void rightClickMenuDefaults_data()
    {
        QTest::addColumn<QString>("context2");
        QTest::addColumn<QString>("dblclk");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("defaultEntry");
        // With nothing set, the right-click menu is Options with Preview as its default entry.
        QTest::newRow("unset: preview") << "" << "" << "mnuFile" << "mnuFilepreview";
        QTest::newRow("edit action: preview") << "0" << "0" << "mnuFile" << "mnuFilepreview";
        // The default entry is the other action from the one double-click gives: "2" makes Edit
        // the default.
        QTest::newRow("preview action: edit") << "0" << "2" << "mnuFile" << "mnuFileedit";
        // A dblclk value of "3" is treated as if none were set.
        QTest::newRow("out of range reads as absent") << "0" << "3" << "mnuFile" << "mnuFilepreview";
        // With context2 set to "1" the Tools menu pops up instead; its default entry is not
        // checked.
        QTest::newRow("tools menu") << "1" << "0" << "mnuTools" << "";
    }
    void rightClickMenuDefaults()
    {
        QFETCH(QString, context2);
        QFETCH(QString, dblclk);
        QFETCH(QString, menu);
        QFETCH(QString, defaultEntry);
        if (!context2.isEmpty())
            writesetting(QStringLiteral("context2"), context2);
        if (!dblclk.isEmpty())
            writesetting(QStringLiteral("dblclk"), dblclk);
        // addtools is off on every row, so the Tools menu is missing from the menu bar yet still
        // pops up as the context menu.
        writesetting(QStringLiteral("addtools"), QStringLiteral("0"));
        start();
        emit form->file1->rightButtonReleased(form->file1->mapToGlobal(QPoint(5, 5)));
        auto* popped = form->findChild<QMenu*>(menu);
        // QTRY_VERIFY keeps processing events for a while, since the menu may appear only after
        // the event loop runs.
        QTRY_VERIFY(popped->isVisible());
        if (!defaultEntry.isEmpty())
            QCOMPARE(popped->defaultAction()->objectName(), defaultEntry);
        // Closed so an open popup does not carry over to the next row.
        popped->close();
    }

    // A right-click with the real mouse on another row than the current one: the row it
    // highlights is the one previewed, so that the menu's entries act on the marked file.
    void rightClickPreviewsTheRowItMarks()
    {
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
            env->touch(QString::fromLatin1(name), makeBmp(solidImage(8, 8, 0x336699), 24));
        start();
        // Real mouse clicks need the list laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        click(QStringLiteral("a.bmp"));
        QCOMPARE(panel("fname1"), QStringLiteral("a.bmp"));
        FileListBox* list = form->file1;
        // The names sort as a to d, so row 2 is c.bmp.
        const QPoint onC = list->visualRect(list->model()->index(2, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onC);
        QCOMPARE(list->fileName(), QStringLiteral("c.bmp"));
        QVERIFY(list->isSelected(2) && !list->isSelected(0));
        QCOMPARE(form->picfname, QStringLiteral("c.bmp"));
        QCOMPARE(panel("fname1"), QStringLiteral("c.bmp"));
        QTRY_VERIFY(form->mnuFile->isVisible());
        form->mnuFile->close();
        // Right-clicking the current row again, or below the last row, previews nothing anew.
        form->picfname.clear();
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onC);
        QVERIFY(form->picfname.isEmpty());
        form->mnuFile->close();
        // Three pixels above the viewport's bottom is below the fourth and last row, where no
        // entry lies.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(5, list->viewport()->height() - 3));
        QVERIFY(form->picfname.isEmpty());
        // A click on empty space leaves the current file as it was.
        QCOMPARE(list->fileName(), QStringLiteral("c.bmp"));
        form->mnuFile->close();
    }

    void menusCarryTheirCaptionsAndKeys()
    {
        start();
        QCOMPARE(form->mnuFile->title(), QStringLiteral("&Options"));
        QCOMPARE(act("mnuFileRefresh")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
        QCOMPARE(act("mnuFileexit")->text(), QStringLiteral("E&xit"));
        QCOMPARE(act("mnuOptionsSShow")->text(), QStringLiteral("Slide Sho&w"));
        // The file-requester entry in slot 11 is captioned just "File".
        QCOMPARE(act("mnuToolsFReq(11)")->text(), QStringLiteral("File"));
        QVERIFY(act("preview")->isCheckable());
        QCOMPARE(act("activate")->toolTip(), QStringLiteral("Activate related program (see Tools Settings)"));
        QCOMPARE(form->findChild<QPushButton*>("Command1(1)")->toolTip(), QStringLiteral("Next Image"));
    }

    void maximisingUsesQuarterColumns()
    {
        start();
        form->showMaximized();
        // Maximising waits on the window system, so the width is polled until it grows.
        QTRY_VERIFY(form->width() > 512);
        // When maximised the folder list takes a quarter of the central widget; the one-pixel
        // margin allows for integer division.
        QTRY_VERIFY(qAbs(form->Dir1->width() - form->centralWidget()->width() / 4) <= 1);
        form->showNormal();
        QCOMPARE(form->frameGeometry().size(), QSize(512, 256));
        // Back at normal size the folder list returns to a third of the width.
        QVERIFY(qAbs(form->Dir1->width() - form->centralWidget()->width() / 3) <= 1);
    }

    void exitClosesTheOtherWindows()
    {
        start();
        // QPointer turns null once the widget is deleted, which is what the checks below rely on.
        QPointer<QWidget> tool = WindowRegistry::instance().existing(QStringLiteral("picformmdi"));
        QVERIFY(tool);
        act("mnuFileexit")->trigger();
        // The windows are deleted through deleteLater; sending the posted DeferredDelete events
        // runs those deletions now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tool);
        QVERIFY(!form);
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
