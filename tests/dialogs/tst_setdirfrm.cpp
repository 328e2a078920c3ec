// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogsession.h"
#include "dirlistbox.h"
#include "drivelistbox.h"
#include "form2.h"
#include "setdirfrm.h"
#include "userhome.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

using namespace fern;
using namespace fern::test;

// Qt Test fixture for the extract-to folder chooser setdirfrm, which is reached only through the
// Settings dialog's dirlist button.
class TestSetDirFrm : public QObject, protected DialogSession {
    Q_OBJECT

    // The Settings dialog shown from the main window, then its "..." button.
    setdirfrm* openFromSettings()
    {
        // Starts a new main window every time, so settings must be written before this is called.
        start();
        act("mnuOptionsSettings")->trigger();
        auto* settings = dialog<Form2>("Form2");
        settings->dirlist->click();
        return dialog<setdirfrm>("setdirfrm");
    }

private slots:
    void init()
    {
        beginDialogSession();
        // A single drive "/" makes the drive list the same on every machine; a test can replace
        // the source with its own list.
        setDriveSource([] { return QStringList{QStringLiteral("/")}; });
    }
    void cleanup() { endDialogSession(); }

    // With no folder stored, the user's Pictures folder (else home): never the program's own
    // folder, which an installed program cannot write.
    void opensOnTheStoredFolderOrThePicturesFolder_data()
    {
        QTest::addColumn<QString>("stored");    // "-": nothing stored
        QTest::addColumn<QString>("pictures");  // the home's Pictures folder; empty: none
        QTest::addColumn<QString>("shown");     // "@": Pictures, or home without it; "~": the test folder
        QTest::newRow("nothing stored") << "-" << "Pictures" << "@";
        QTest::newRow("nothing stored, no Pictures folder") << "-" << "" << "@";
        QTest::newRow("empty") << "" << "Pictures" << "@";
        QTest::newRow("stored folder") << "~" << "Pictures" << "~";
        QTest::newRow("folder gone") << "/no/such/folder/any/more" << "Pictures" << "@";
        QTest::newRow("a file, not a folder") << "~/plain.txt" << "" << "@";
    }
    // A stored folder is shown only when it exists as a folder; otherwise the chooser falls back
    // to Pictures, or to home when there is no Pictures folder.
    void opensOnTheStoredFolderOrThePicturesFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pictures);
        QFETCH(QString, shown);
        TemporaryHome home(pictures);
        env->touch(QStringLiteral("plain.txt"));
        // A name with a blank and capitals shows that the path is kept exactly as the file system
        // spells it.
        QDir(env->folder()).mkdir(QStringLiteral("Mixed Case"));
        const QString here = env->path(QStringLiteral("Mixed Case"));
        // "~" becomes the path of the Mixed Case folder, both alone and as the start of a longer
        // path.
        stored.replace(u'~', here);
        // "-" means nothing is written at all, which differs from writing an empty value.
        if (stored != QLatin1String("-"))
            writesetting(QStringLiteral("extractdir"), stored);
        auto* chooser = openFromSettings();
        QVERIFY(chooser && chooser->isVisible());
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Set Default Extract-to Folder"));
        const QString fallback = pictures.isEmpty() ? home.path() : home.pictures();
        const QString expected = shown == QLatin1String("@") ? fallback : here;
        // As the file system spells it: the save dialogs open this folder later.
        QCOMPARE(chooser->Text1->text(), expected);
        QCOMPARE(chooser->Text1->toolTip(), expected);
        QCOMPARE(chooser->Dir1->path(), expected);
        QCOMPARE(chooser->Drive1->drive(), QStringLiteral("/"));
        QVERIFY(dialogs->boxes.isEmpty());
        // Settings stays disabled while the chooser is open.
        QVERIFY(!dialog("Form2")->isEnabled());
    }

    // Moving the folder list updates Text1, but typing in Text1 does not move the list.
    void navigationShowsTheFolderListsPath()
    {
        QDir(env->folder()).mkpath(QStringLiteral("Icons/Out"));
        writesetting(QStringLiteral("extractdir"), env->path(QStringLiteral("Icons")));
        auto* chooser = openFromSettings();
        chooser->Dir1->setPath(env->path(QStringLiteral("Icons/Out")));
        QCOMPARE(chooser->Text1->text(), env->path(QStringLiteral("Icons/Out")));
        // Typing does not move the list.
        chooser->Text1->setText(QStringLiteral("/typed"));
        QCOMPARE(chooser->Dir1->path(), env->path(QStringLiteral("Icons/Out")));
    }

    // OK writes the typed text without checking that the folder exists, then closes, enables
    // Settings and updates Text1[16] and its tooltip.
    void okWritesAsTypedAtOnceAndRefreshesTheSettingsBox()
    {
        auto* chooser = openFromSettings();
        chooser->Text1->setText(QStringLiteral("/Not/Checked Folder"));
        chooser->Command1[0]->click();
        flushDeletes();
        QVERIFY(!dialog("setdirfrm"));
        QCOMPARE(readsetting(QStringLiteral("extractdir")), QStringLiteral("/Not/Checked Folder"));
        auto* settings = dialog<Form2>("Form2");
        QVERIFY(settings->isEnabled());
        QCOMPARE(settings->Text1[16]->text(), QStringLiteral("/Not/Checked Folder"));
        QCOMPARE(settings->Text1[16]->toolTip(), QStringLiteral("/Not/Checked Folder"));
        // A later Cancel in the Settings dialog does not undo it.
        settings->Command1[1]->click();
        // The write has already happened, so cancelling Settings afterwards leaves the value in
        // place.
        QCOMPARE(readsetting(QStringLiteral("extractdir")), QStringLiteral("/Not/Checked Folder"));
    }

    // Cancel writes nothing, yet it resets Text1[16] to the stored value and drops the text typed
    // there before the button.
    void cancelWritesNothingYetRefreshesTheSettingsBox()
    {
        writesetting(QStringLiteral("extractdir"), env->folder());
        start();
        act("mnuOptionsSettings")->trigger();
        auto* settings = dialog<Form2>("Form2");
        settings->Text1[16]->setText(QStringLiteral("typed before the button"));
        settings->dirlist->click();
        auto* chooser = dialog<setdirfrm>("setdirfrm");
        chooser->Text1->setText(QStringLiteral("/elsewhere"));
        chooser->Command1[1]->click();
        flushDeletes();
        QVERIFY(!dialog("setdirfrm"));
        QCOMPARE(readsetting(QStringLiteral("extractdir")), env->folder());
        QVERIFY(settings->isEnabled());
        QCOMPARE(settings->Text1[16]->text(), env->folder());
    }

    // Choosing a drive that cannot be read shows the Disk Error box once and then restores the
    // previous drive, folder list and text.
    void unreadableDriveIsReportedAndUndone()
    {
        const QString gone = QStringLiteral("/no-such-card");
        setDriveSource([gone] { return QStringList{QStringLiteral("/"), gone}; });
        writesetting(QStringLiteral("extractdir"), env->folder());
        auto* chooser = openFromSettings();
        // The drive list is read again so that it includes the second drive before that drive is
        // chosen.
        chooser->Drive1->reloadDrives();
        chooser->Drive1->setDrive(gone);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Disk Error"));
        QCOMPARE(dialogs->boxes[0].text,
                 QStringLiteral("An Error has occurred.\rNumber :68\rDescription: Device unavailable"));
        QCOMPARE(chooser->Drive1->drive(), QStringLiteral("/"));
        QCOMPARE(chooser->Dir1->path(), env->folder());
        QCOMPARE(chooser->Text1->text(), env->folder());
    }

    // Neither button is default or cancel, so Escape leaves the chooser open.
    void buttonsAreNeitherDefaultNorCancel()
    {
        writesetting(QStringLiteral("extractdir"), env->folder());
        auto* chooser = openFromSettings();
        QVERIFY(!chooser->Command1[0]->isDefault() && !chooser->Command1[1]->isDefault());
        QTest::keyClick(chooser, Qt::Key_Escape);
        QVERIFY(dialog("setdirfrm"));
        QVERIFY(chooser->isVisible());
    }
};

// Creates the application and runs every private slot as a test.
QTEST_MAIN(TestSetDirFrm)
#include "tst_setdirfrm.moc"
