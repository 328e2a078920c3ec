// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogsession.h"
#include "filelistbox.h"
#include "form2.h"
#include "palette16.h"
#include "settingsstore.h"
#include "settingvalues.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

using namespace fern;
using namespace fern::test;

// Qt Test fixture for the Settings dialog Form2, driven through the main window's menu as a user
// would reach it; the DialogSession base supplies the main window pointer, the settings store, the
// scripted dialogs and helpers such as writesetting, readsetting and dialog.
class TestForm2 : public QObject, protected DialogSession {
    Q_OBJECT

    Form2* openSettings()
    {
        // Starts the main window only when none exists yet, so a test that called start() itself
        // after writing settings reuses that window and its already loaded state.
        if (!form)
            start();
        act("mnuOptionsSettings")->trigger();
        // The dialog is looked up by its object name "Form2"; tests that expect it closed look up
        // the same name and expect nothing back.
        return dialog<Form2>("Form2");
    }
    // Reads the Window role of the frame's palette, which is the colour the mask swatch shows;
    // tests compare it with palette16 of the expected index.
    static QColor swatch(const QFrame* shape) { return shape->palette().color(QPalette::Window); }

private slots:
    // Qt Test runs init before and cleanup after every test function, so each test begins with its
    // own session and settings.
    void init() { beginDialogSession(); }
    void cleanup() { endDialogSession(); }

    // With nothing stored, every control must show its default value.
    void firstRunShowsEveryDefault()
    {
        Form2* s = openSettings();
        QVERIFY(s && s->isVisible());
        QCOMPARE(s->windowTitle(), QStringLiteral("Settings"));
        // While Settings is open the main window stays disabled; OK and Cancel enable it again.
        QVERIFY(!form->isEnabled());
        QStringList tabs;
        for (int i = 0; i < s->SSTab1->count(); ++i)
            tabs << s->SSTab1->tabText(i);
        QCOMPARE(tabs, (QStringList{"Program", "Filters", "Editors", "Tools", "Icons", "Installed"}));
        QCOMPARE(s->SSTab1->currentIndex(), 0);
        QCOMPARE(s->Text1[0]->text(), QStringLiteral("paint"));
        QCOMPARE(s->Text1[1]->text(), QStringLiteral("wordpad"));
        QCOMPARE(s->Text1[4]->text(), QStringLiteral("notepad"));
        // Boxes 0, 1 and 4 hold defaults and are checked above; the index in the failure message
        // names the box that was not empty.
        for (int i : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16})
            QVERIFY2(s->Text1[size_t(i)]->text().isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(s->Text4->text(), QStringLiteral("5"));
        QVERIFY(s->Option1[1]->isChecked());
        QVERIFY(s->Option2[2]->isChecked());
        // The mask colour defaults to index 13; the swatch must match the scroll bar's value.
        QCOMPARE(s->HScroll1->value(), 13);
        QCOMPARE(swatch(s->Shape1), palette16(13));
        QVERIFY(s->Check1[5]->isChecked());
        for (int i : {0, 1, 2, 3, 6, 7, 8})
            QVERIFY(!s->Check1[size_t(i)]->isChecked());
        QVERIFY(!s->Check1[4]->isEnabled());
        // "All" from the default "1": the extension boxes and "Other" cannot be used.
        QVERIFY(s->Check[0]->isChecked());
        // With "All" checked the single extension boxes and the Other box are locked, and Text2 is
        // both disabled and read-only.
        QVERIFY(!s->Check[5]->isEnabled());
        QVERIFY(!s->Text2->isEnabled() && s->Text2->isReadOnly() && !s->Frame2->isEnabled());
        // "Extract to BMP" off: the size frame is disabled; "Don't Use Mask" off: the scroll bar is not.
        QVERIFY(!s->Frame1->isEnabled() && !s->Option1[0]->isEnabled());
        // The mask scroll bar and its label are enabled because "Don't Use Mask" is off by
        // default.
        QVERIFY(s->HScroll1->isEnabled() && s->Label1[11]->isEnabled());
        QCOMPARE(s->Text3->toPlainText(), QStringLiteral("Core components version 2.1a\nTessel Editor version 2.0a\n"));
        QVERIFY(s->Text3->isReadOnly());
        // OK is the default button, so Enter presses it.
        QVERIFY(s->Command1[0]->isDefault());
        // Nothing is written by loading.
        QVERIFY(!settingsStore().value(QStringLiteral("Startup"), QStringLiteral("peditor")));
    }

    // Controls are found by object names of the form "Name(index)", which keeps the array index in
    // the name.
    void controlsCarryTheirNamesTextsAndTips()
    {
        Form2* s = openSettings();
        // A missing button gives "<missing>" instead of a null dereference, so the comparison
        // fails with a readable value.
        auto text = [s](const char* name) {
            auto* b = s->findChild<QAbstractButton*>(QString::fromLatin1(name));
            return b ? b->text() : QStringLiteral("<missing>");
        };
        QCOMPARE(text("Check1(0)"), QStringLiteral("Start Minimzed"));
        QCOMPARE(text("Check1(8)"), QStringLiteral("Start with Tessel Editor"));
        QCOMPARE(text("Check(12)"), QStringLiteral(".WMF"));
        QCOMPARE(text("Option1(3)"), QStringLiteral("64x64"));
        QCOMPARE(text("Command1(2)"), QStringLiteral("Apply"));
        QCOMPARE(s->findChild<QLabel*>("Label1(2)")->text(), QStringLiteral("Hex Editor:"));
        QCOMPARE(s->findChild<QLabel*>("Label1(9)")->text(), QStringLiteral("4:"));
        QCOMPARE(s->findChild<QGroupBox*>("Frame2(0)")->title(), QStringLiteral("Other: (must be as in *.sys;*.ttf;)"));
        QCOMPARE(s->Text1[5]->toolTip(),
                 QStringLiteral("Program to execute (use 1/Program name if Program needs just the filename)"));
        QCOMPARE(s->Command2[5]->toolTip(), QStringLiteral("Select Program from File Requester "));
        QCOMPARE(s->Text1[13]->toolTip(), QStringLiteral("File Extensions to Link program to (Seperate with ; )"));
        QCOMPARE(s->Command2[3]->font().family(), QStringLiteral("Arial"));
        QVERIFY(s->Command2[3]->font().bold());
        // OK, Apply, Cancel from left to right.
        QVERIFY(s->Command1[0]->x() < s->Command1[2]->x() && s->Command1[2]->x() < s->Command1[1]->x());
    }

    // Stored keys map to boxes whose indices differ from the key numbers: adv2 goes to Text1[7],
    // adv3 to Text1[6], adv5ext to Text1[14] and extractdir to the tooltip of Text1[16].
    void storedValuesReachTheirBoxes()
    {
        writesetting(QStringLiteral("adv2"), QStringLiteral("gimp"));
        writesetting(QStringLiteral("adv3"), QStringLiteral("1/iconed"));
        writesetting(QStringLiteral("adv5ext"), QStringLiteral("gif;jpg"));
        writesetting(QStringLiteral("extractdir"), QStringLiteral("/Out Folder"));
        // An empty stored value counts as present, so it replaces the default instead of falling
        // back to it.
        writesetting(QStringLiteral("peditor"), QString());
        writesetting(QStringLiteral("maskcol"), QStringLiteral("1"));
        // With usemask set to "1" the scroll bar and its label are disabled; with extractbmp set
        // to "1" the size frame and its options are enabled.
        writesetting(QStringLiteral("usemask"), QStringLiteral("1"));
        writesetting(QStringLiteral("extractbmp"), QStringLiteral("1"));
        // iconsize and dblclk are option indices: "3" selects Option1[3] and "0" selects
        // Option2[0].
        writesetting(QStringLiteral("iconsize"), QStringLiteral("3"));
        writesetting(QStringLiteral("dblclk"), QStringLiteral("0"));
        // Character i of filters sets Check[i]; this string has ten characters, so "1" at
        // positions 1 and 7 checks those boxes, "0" at position 0 clears "All", and boxes 10 to 12
        // have no character and stay unchecked.
        writesetting(QStringLiteral("filters"), QStringLiteral("0100000100"));
        writesetting(QStringLiteral("ufilters"), QStringLiteral("*.sys;"));
        Form2* s = openSettings();
        QCOMPARE(s->Text1[7]->text(), QStringLiteral("gimp"));
        QCOMPARE(s->Text1[6]->text(), QStringLiteral("1/iconed"));
        QCOMPARE(s->Text1[14]->text(), QStringLiteral("gif;jpg"));
        QCOMPARE(s->Text1[16]->toolTip(), QStringLiteral("/Out Folder"));
        QCOMPARE(s->Text1[0]->text(), QString());  // stored empty, not the default "paint"
        // The swatch shows index 1 right after loading.
        QCOMPARE(swatch(s->Shape1), QColor(0, 0, 128));
        QVERIFY(!s->HScroll1->isEnabled() && !s->Label1[11]->isEnabled());
        QVERIFY(s->Frame1->isEnabled() && s->Option1[0]->isEnabled());
        QVERIFY(s->Option1[3]->isChecked());
        QVERIFY(s->Option2[0]->isChecked());
        // A shorter filters leaves the remaining boxes unchecked.
        QVERIFY(!s->Check[0]->isChecked());
        QVERIFY(s->Check[1]->isChecked() && s->Check[7]->isChecked());
        QVERIFY(!s->Check[8]->isChecked() && !s->Check[12]->isChecked());
        QVERIFY(s->Check[12]->isEnabled() && s->Text2->isEnabled());
        QCOMPARE(s->Text2->text(), QStringLiteral("*.sys;"));
    }

    // Each row stores one malformed value, and the test expects the first-run defaults for every
    // control; a value that fails the check is ignored as a whole.
    void valuesOfTheWrongFormReadAsAbsent_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("iconsize past the last option") << "iconsize" << "4";
        QTest::newRow("iconsize negative") << "iconsize" << "-1";
        QTest::newRow("dblclk past the last option") << "dblclk" << "3";
        QTest::newRow("dblclk not a number") << "dblclk" << "preview";
        QTest::newRow("maskcol 16") << "maskcol" << "16";
        QTest::newRow("maskcol fraction") << "maskcol" << "2.5";
        // Although the first character is "0", the letter makes the whole string invalid, so "All"
        // keeps its default and stays checked.
        QTest::newRow("filters with a letter") << "filters" << "01x0000000000";
        QTest::newRow("filters with a 2") << "filters" << "0200000000000";
        // Flags accept only "0" or "1": "2" and an empty value leave the boxes at their defaults.
        QTest::newRow("flag 2") << "startmin" << "2";
        QTest::newRow("flag empty") << "addtools" << "";
    }
    void valuesOfTheWrongFormReadAsAbsent()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        writesetting(key, value);
        Form2* s = openSettings();
        // These are the same defaults that firstRunShowsEveryDefault checks.
        QVERIFY(s->Option1[1]->isChecked());
        QVERIFY(s->Option2[2]->isChecked());
        QCOMPARE(s->HScroll1->value(), 13);
        QCOMPARE(swatch(s->Shape1), palette16(13));
        QVERIFY(s->Check[0]->isChecked());
        QVERIFY(!s->Check[1]->isChecked() && !s->Check[2]->isChecked());
        QVERIFY(!s->Check1[0]->isChecked());
        QVERIFY(s->Check1[5]->isChecked());
    }

    // The dialog reads a stored number as the main window does, so that both show the same
    // mask colour for any text the store holds.
    void numbersReadAsEveryWindowReadsThem_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "4" << 4;
        QTest::newRow("blanks around") << " 4 " << 4;
        QTest::newRow("tab and line end") << "\t4\n" << 4;
        QTest::newRow("plus sign") << "+4" << 4;
        QTest::newRow("minus zero") << "-0" << 0;
        QTest::newRow("zeros past nine characters") << "0000000004" << 4;
        QTest::newRow("empty") << "" << 13;
        QTest::newRow("blanks only") << "   " << 13;
        QTest::newRow("blank inside") << "1 4" << 13;
        QTest::newRow("sign alone") << "+" << 13;
        QTest::newRow("negative") << "-4" << 13;
        QTest::newRow("digits then a letter") << "4x" << 13;
        QTest::newRow("hexadecimal") << "0x4" << 13;
        // Eleven digits overflow int, so the value falls back to 13 instead of wrapping.
        QTest::newRow("past int") << "99999999999" << 13;
    }
    void numbersReadAsEveryWindowReadsThem()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        writesetting(QStringLiteral("maskcol"), stored);
        Form2* s = openSettings();
        QCOMPARE(s->HScroll1->value(), expected);
        QCOMPARE(swatch(s->Shape1), palette16(expected));
        // settingInt, called with 13, 0 and 15, must return the same number the dialog shows, so
        // the dialog and the main window cannot show different colours.
        QCOMPARE(settingInt(QStringLiteral("maskcol"), 13, 0, 15), expected);
    }

    // Turning "All" on locks the extension boxes but keeps them checked; OK then writes "1" at
    // position 0 and leaves the other characters as they were.
    void allWritesFiltersStartingWithOneAndKeepsTheOtherStates()
    {
        writesetting(QStringLiteral("filters"), QStringLiteral("0100000010000"));
        // One file matches the stored pattern and one does not, so a count of two shows that the
        // list was read again with "*.*".
        env->touch(QStringLiteral("a.bmp"));
        env->touch(QStringLiteral("b.txt"));
        // Started here before openSettings, which then reuses this window, so the starting pattern
        // built from the stored filters can be checked first.
        start();
        // The pattern starts with ";" because each checked extension adds ";*.EXT"; bmp is box 1
        // and ico is box 8.
        QCOMPARE(form->file1->pattern(), QStringLiteral(";*.BMP;*.ICO"));
        Form2* s = openSettings();
        s->Check[0]->click();
        // The box is disabled under "All" yet keeps its checked state, which is why it appears
        // again in the written string.
        QVERIFY(!s->Check[1]->isEnabled() && s->Check[1]->isChecked());
        s->Command1[0]->click();
        flushDeletes();
        QCOMPARE(readsetting(QStringLiteral("filters")), QStringLiteral("1100000010000"));
        QCOMPARE(form->file1->pattern(), QStringLiteral("*.*"));
        QCOMPARE(form->file1->listCount(), 2);
        QVERIFY(form->isEnabled());
        QVERIFY(!dialog("Form2"));
    }

    // Columns: the Check indices to tick, the Other text, the expected file list pattern and the
    // expected 13-character filters string.
    void applyBuildsThePattern_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("filters");
        QTest::newRow("nothing, no other") << QList<int>{} << "" << "*.*" << "0000000000000";
        // Built as ";*.BMP" + ";*.ICO" + ";" + "*.sys;", which gives ";*.BMP;*.ICO;*.sys;"; with
        // no box ticked and no Other text the pattern is "*.*".
        QTest::newRow("bmp, ico and other") << QList<int>{1, 8} << "*.sys;" << ";*.BMP;*.ICO;*.sys;"
                                            << "0100000010000";
        QTest::newRow("other alone") << QList<int>{} << "*.ttf" << ";*.ttf" << "0000000000000";
        QTest::newRow("wmf") << QList<int>{12} << "" << ";*.WMF" << "0000000000001";
    }
    void applyBuildsThePattern()
    {
        QFETCH(QList<int>, checked);
        QFETCH(QString, other);
        QFETCH(QString, pattern);
        QFETCH(QString, filters);
        Form2* s = openSettings();
        s->SSTab1->setCurrentIndex(1);
        // "All" is checked by default, so one click turns it off and unlocks the single boxes.
        s->Check[0]->click();  // "All" off
        for (int i : checked)
            s->Check[size_t(i)]->click();
        s->Text2->setText(other);
        // Command1[2] is Apply.
        s->Command1[2]->click();
        QCOMPARE(form->file1->pattern(), pattern);
        QCOMPARE(readsetting(QStringLiteral("filters")), filters);
        // The Other text is stored as typed, without reformatting.
        QCOMPARE(readsetting(QStringLiteral("ufilters")), other);
        // Apply: still open, the main window still disabled.
        QVERIFY(s->isVisible());
        QVERIFY(!form->isEnabled());
    }

    // Only keys whose controls changed are written, and each value is written as the control holds
    // it, a non-numeric maximum size included.
    void applyWritesTheChangedKeysAlone()
    {
        Form2* s = openSettings();
        s->Text1[3]->setText(QStringLiteral("iconed"));
        s->Text1[8]->setText(QStringLiteral("tool four"));
        s->Text1[12]->setText(QStringLiteral("ico"));
        s->Text1[16]->setText(QStringLiteral("/x"));
        s->Text4->setText(QStringLiteral("not a number"));
        s->Check1[0]->click();
        s->Check1[7]->click();
        // Option indices are the stored values: Option2[1] writes dblclk "1" and Option1[2] writes
        // iconsize "2".
        s->Option2[1]->click();
        s->Check1[2]->click();
        s->Option1[2]->click();
        s->HScroll1->setValue(4);
        s->Command1[2]->click();
        const QList<QPair<QString, QString>> expected = {
            {"ieditor", "iconed"}, {"adv4", "tool four"}, {"adv3ext", "ico"}, {"startmin", "1"},
            {"extractbmp", "1"},   {"runexecs", "1"},     {"maskcol", "4"},   {"maxpsize", "not a number"},
            {"extractdir", "/x"},  {"dblclk", "1"},       {"iconsize", "2"}};
        for (const auto& [key, value] : expected) {
            // The store is read directly so that a missing key is told apart from a default value.
            std::optional<QString> stored = settingsStore().value(QStringLiteral("Startup"), key);
            QVERIFY2(stored, qPrintable(key));
            QCOMPARE(*stored, value);
        }
        // The boxes left as they were shown are not written: their keys keep their defaults.
        for (const char* untouched : {"filters", "ufilters", "peditor", "teditor", "meditor", "heditor", "adv1",
                                      "adv2", "adv3", "adv5", "adv1ext", "adv2ext", "usentdraw", "usemask",
                                      "addtools", "context2", "sttessel"})
            QVERIFY2(!settingsStore().value(QStringLiteral("Startup"), QString::fromLatin1(untouched)), untouched);
        // Apply updates the main window's own swatch at once, not only the stored value.
        QCOMPARE(swatch(form->Shape1), palette16(4));
        // The next load shows what was written.
        s->Command1[0]->click();
        // OK closes the dialog before it is opened again, so the reopened dialog loads from the
        // store.
        flushDeletes();
        Form2* again = openSettings();
        QVERIFY(again != nullptr);
        QCOMPARE(again->Text1[8]->text(), QStringLiteral("tool four"));
        QVERIFY(again->Option2[1]->isChecked() && again->Option1[2]->isChecked());
        QCOMPARE(again->HScroll1->value(), 4);
        QVERIFY(again->Check1[7]->isChecked());
    }

    // A second running Fernscope changes keys while this one's dialog is open: OK and Apply
    // write the keys the user changed here and leave the others as the file holds them now.
    void okKeepsWhatAnotherProgramChanged()
    {
        // The dialog loads these values; the second store below then changes them on disk while
        // the dialog is open.
        writesetting(QStringLiteral("teditor"), QStringLiteral("kate"));
        writesetting(QStringLiteral("maskcol"), QStringLiteral("2"));
        Form2* s = openSettings();
        QCOMPARE(s->Text1[1]->text(), QStringLiteral("kate"));
        // A second store on the same file stands in for another running instance.
        SettingsStore other(settingsStore().path());
        auto outside = [&other](const char* k, const char* v) {
            return other.setValue(QStringLiteral("Startup"), QString::fromLatin1(k), QString::fromLatin1(v));
        };
        QVERIFY(outside("teditor", "gedit"));
        QVERIFY(outside("maskcol", "9"));
        QVERIFY(outside("startmin", "1"));
        // Only the image editor changes here, so Apply writes peditor and leaves teditor, maskcol
        // and startmin as the other store set them, even though the dialog still shows the older
        // values.
        s->Text1[0]->setText(QStringLiteral("gimp"));
        s->Command1[2]->click();
        // Apply wrote the image editor; a later change outside of that key, and of one the
        // user changes next, stays unless the user changes it again here.
        QVERIFY(outside("peditor", "krita"));
        // Only the double-click option changes after Apply, so OK writes dblclk and keeps the
        // peditor value the other store wrote after Apply.
        s->Option2[0]->click();
        s->Command1[0]->click();
        flushDeletes();
        const QList<QPair<QString, QString>> expected = {
            {"teditor", "gedit"}, {"maskcol", "9"}, {"startmin", "1"}, {"peditor", "krita"}, {"dblclk", "0"}};
        for (const auto& [key, value] : expected)
            QCOMPARE(readsetting(key), value);
        // heditor was never changed in either place, so it is still absent.
        QVERIFY(!settingsStore().value(QStringLiteral("Startup"), QStringLiteral("heditor")));
    }

    // Emptying the image editor stores an empty value, not a missing key.
    void emptiedImageEditorFallsBackInTheToolsMenu()
    {
        Form2* s = openSettings();
        s->Text1[0]->clear();
        s->Command1[2]->click();
        QCOMPARE(*settingsStore().value(QStringLiteral("Startup"), QStringLiteral("peditor")), QString());
        // The Tools menu shows "Pbrush" for an empty image editor, while the dialog keeps showing
        // the empty box.
        QCOMPARE(act("mnuToolsTool(0)")->text(), QStringLiteral("Pbrush"));
        s->Command1[0]->click();
        flushDeletes();
        QCOMPARE(openSettings()->Text1[0]->text(), QString());
    }

    // Check1[5] controls whether the Tools menu is shown, and Apply changes it without closing the
    // dialog.
    void applyHidesAndShowsTheToolsMenu()
    {
        Form2* s = openSettings();
        QVERIFY(form->mnuTools->menuAction()->isVisible());
        s->Check1[5]->click();
        s->Command1[2]->click();
        QVERIFY(!form->mnuTools->menuAction()->isVisible());
        s->Text1[7]->setText(QStringLiteral("xdg-open"));
        s->Check1[5]->click();
        s->Command1[2]->click();
        QVERIFY(form->mnuTools->menuAction()->isVisible());
        // Entry 7 belongs to adv2, which the box Text1(7) holds.
        QVERIFY(act("mnuToolsTool(7)")->isVisible());
        // The entry label is the program name with its first letter made upper case.
        QCOMPARE(act("mnuToolsTool(7)")->text(), QStringLiteral("Xdg-open"));
        QVERIFY(!act("mnuToolsTool(8)")->isVisible());
    }

    // Cancel (Command1[1]) closes the dialog and enables the main window without writing the
    // edited box.
    void okAndCancelEnableTheMainWindowCancelWritesNothing()
    {
        Form2* s = openSettings();
        s->Text1[1]->setText(QStringLiteral("kate"));
        s->Command1[1]->click();
        flushDeletes();
        QVERIFY(form->isEnabled());
        QVERIFY(!dialog("Form2"));
        QVERIFY(!settingsStore().value(QStringLiteral("Startup"), QStringLiteral("teditor")));
        s = openSettings();
        // Escape triggers Cancel, so it closes the dialog the same way.
        QTest::keyClick(s, Qt::Key_Escape);  // Escape is Cancel
        flushDeletes();
        QVERIFY(!dialog("Form2"));
        QVERIFY(form->isEnabled());
    }

    // filters "1010000000001" has "All" on along with boxes 2 and 12, so box 2 starts locked yet
    // checked.
    void clearUnchecksAndEnablesEveryBox()
    {
        writesetting(QStringLiteral("filters"), QStringLiteral("1010000000001"));
        writesetting(QStringLiteral("ufilters"), QStringLiteral("*.psd"));
        Form2* s = openSettings();
        QVERIFY(!s->Check[2]->isEnabled() && s->Check[2]->isChecked());
        // Command3 clears every box, "All" included, and unlocks them all, while the Other text
        // stays and becomes editable.
        s->Command3->click();
        for (QCheckBox* box : s->Check) {
            QVERIFY(box->isEnabled());
            QVERIFY(!box->isChecked());
        }
        QVERIFY(s->Text2->isEnabled() && !s->Text2->isReadOnly());
        QCOMPARE(s->Text2->text(), QStringLiteral("*.psd"));
    }

    // Check1[3] locks the mask scroll bar and its label, and Check1[2] unlocks the size frame and
    // its options.
    void maskAndBitmapRulesFollowTheirBoxes()
    {
        Form2* s = openSettings();
        s->Check1[3]->click();
        QVERIFY(!s->HScroll1->isEnabled() && !s->Label1[11]->isEnabled());
        s->Check1[3]->click();
        QVERIFY(s->HScroll1->isEnabled());
        s->Check1[2]->click();
        QVERIFY(s->Frame1->isEnabled() && s->Option1[3]->isEnabled());
        s->HScroll1->setValue(15);
        // Index 15 is checked here as white.
        QCOMPARE(swatch(s->Shape1), QColor(255, 255, 255));
    }

    void browseForAProgram()
    {
        Form2* s = openSettings();
        // Scripted answers are used in order; std::nullopt stands for a cancelled file dialog.
        dialogs->fileAnswers.enqueue(std::nullopt);
        s->Command2[9]->click();
        QCOMPARE(dialogs->fileCalls.size(), 1);
        const FileDialogCall& call = dialogs->fileCalls[0];
        QCOMPARE(call.mode, FileDialogCall::Mode::Open);
        QCOMPARE(call.filter, QStringLiteral("Programs|*.exe;*.com;*.bat|All files|*.*"));
        // The file dialog opens on the text of the box, or on the current folder when the box is
        // empty.
        QCOMPARE(call.initialDir, QDir::currentPath());  // the box is empty
        QCOMPARE(s->Text1[9]->text(), QString());
        // Cancelling changes nothing and shows no message box.
        QVERIFY(dialogs->boxes.isEmpty());  // a cancelled dialog is silent

        dialogs->fileAnswers.enqueue(QStringLiteral("/Opt/My Tools/Viewer.EXE"));
        s->Command2[0]->click();
        // Box 0 holds the default "paint", which becomes the starting folder passed as is.
        QCOMPARE(dialogs->fileCalls[1].initialDir, QStringLiteral("paint"));
        // The chosen path is stored exactly as returned, with its case and spaces kept.
        QCOMPARE(s->Text1[0]->text(), QStringLiteral("/Opt/My Tools/Viewer.EXE"));
    }

    // When "All" is off, starting the main window creates the Settings dialog hidden to read the
    // file types, leaving the main window enabled.
    void startupReadsTheFileTypesFromTheHiddenDialog()
    {
        writesetting(QStringLiteral("filters"), QStringLiteral("0000001000000"));
        start();
        auto* s = dialog<Form2>("Form2");
        QVERIFY(s);
        QVERIFY(!s->isVisible());
        QVERIFY(form->isEnabled());
        // Box 6 is the only "1" in the stored string and gives ";*.GIF".
        QCOMPARE(form->file1->pattern(), QStringLiteral(";*.GIF"));
        // Shown from there without a second load.
        act("mnuOptionsSettings")->trigger();
        // The menu shows that same hidden instance instead of creating a second one.
        QCOMPARE(dialog<Form2>("Form2"), s);
        QVERIFY(s->isVisible());
        // With all files chosen, nothing loads it.
        s->Command1[1]->click();
        flushDeletes();
        // With "All" set, a fresh start builds the pattern without creating the dialog.
        writesetting(QStringLiteral("filters"), QStringLiteral("1"));
        delete form.data();
        flushDeletes();
        start();
        QVERIFY(!dialog("Form2"));
    }

    // Closing the main window also removes the Settings dialog.
    void closingTheMainWindowUnloadsIt()
    {
        openSettings();
        form->close();
        flushDeletes();
        QVERIFY(!dialog("Form2"));
    }
};

// Creates the application and runs every private slot as a test.
QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
