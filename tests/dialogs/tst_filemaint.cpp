#include "apperror.h"
#include "dialogsession.h"
#include "filelistbox.h"
#include "filemaint.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class FailingStarter : public ProgramStarter {
public:
    explicit FailingStarter(int number) : number_(number) { setProgramStarter(this); }
    ~FailingStarter() override { setProgramStarter(nullptr); }
    void start(const ProgramCall&) override { throw AppError(number_); }

private:
    int number_;
};
}  // namespace

class TestFilemaint : public QObject, protected DialogSession {
    Q_OBJECT

    QByteArray trashHome;

    // Tools "File" with `selected` current in the main window's list ("" for none).
    Filemaint* openWith(const QString& selected)
    {
        start();
        if (!selected.isEmpty())
            click(selected);
        act("mnuToolsFReq(11)")->trigger();
        flushDeletes();
        return dialog<Filemaint>("Filemaint");
    }
    void choose(Filemaint* f, const char* caption)
    {
        for (QRadioButton* o : f->Option2) {
            if (o->text() == QLatin1String(caption))
                o->click();
        }
    }
    const MessageBoxCall& box(int i) const { return dialogs->boxes.at(i); }
    // The dialog finished: it is gone and the main window is back, in its normal state.
    void verifyFinished()
    {
        flushDeletes();
        QVERIFY(!dialog("Filemaint"));
        QVERIFY(mainWindow());
        QVERIFY(mainWindow()->isVisible());
        QVERIFY(!mainWindow()->isMinimized());
    }
    // The dialog is still there and the main window still closed.
    void verifyStillOpen()
    {
        flushDeletes();
        QVERIFY(dialog("Filemaint"));
        QVERIFY(!mainWindow());
    }
    void verifyInvalidEntriesBox()
    {
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(box(0).title, QStringLiteral("File Error"));
        QCOMPARE(box(0).text, QStringLiteral("Error!\rNo action taken.\rEnsure all entries are valid"));
        QCOMPARE(box(0).buttons, MsgButtons::Ok);
        QCOMPARE(box(0).icon, MsgIcon::None);
    }

private slots:
    void init()
    {
        beginDialogSession();
        // Deleted files go to a trash inside the test's own folder.
        trashHome = QFile::encodeName(env->dir.path());
        qputenv("HOME", trashHome);
        qputenv("XDG_DATA_HOME", trashHome + "/.local/share");
    }
    void cleanup() { endDialogSession(); }

    void opensOnTheSelectedFileAndClosesTheMainWindow()
    {
        env->touch(QStringLiteral("a.txt"));
        Filemaint* f = openWith(QStringLiteral("a.txt"));
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("Fernscope - File Maintenance"));
        QVERIFY(!mainWindow());
        QCOMPARE(f->Text1[5]->text(), QStringLiteral("a.txt"));
        QVERIFY(f->Text1[5]->isReadOnly());
        QCOMPARE(f->StatusBar1[5]->text(1), QStringLiteral("File Attributes"));
        QCOMPARE(f->StatusBar1[5]->text(2), QStringLiteral("Normal "));
        QVERIFY(f->Option2[0]->isChecked());
        QCOMPARE(f->Label1[0]->text(), QStringLiteral("File to Copy:"));
        QCOMPARE(f->Label1[1]->text(), QStringLiteral("To:"));
        QVERIFY(f->Command1[1]->isDefault());
        QCOMPARE(f->Text1[5]->toolTip(), QStringLiteral("'From' Filename"));
        QCOMPARE(f->Command2[0]->toolTip(), QStringLiteral("Select 'To' Folder or Filename from a File Requester"));
        QCOMPARE(f->Command2[5]->toolTip(), QStringLiteral("Select 'From' Folder or Filename from a File Requester "));
    }

    void actionRule_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("destination");
        QTest::addColumn<bool>("destinationBrowse");
        QTest::newRow("copy") << 0 << "File to Copy:" << true << true;
        QTest::newRow("rename") << 1 << "From:" << true << false;
        QTest::newRow("delete") << 2 << "File to Delete:" << false << false;
        QTest::newRow("move") << 3 << "From:" << true << true;
        QTest::newRow("run program") << 4 << "Program to Run:" << false << false;
    }
    void actionRule()
    {
        QFETCH(int, option);
        QFETCH(QString, label);
        QFETCH(bool, destination);
        QFETCH(bool, destinationBrowse);
        Filemaint* f = openWith(QString());
        f->Option2[size_t(option)]->click();
        QCOMPARE(f->selectedAction(), option);
        QCOMPARE(f->Label1[0]->text(), label);
        QCOMPARE(f->Text1[0]->isEnabled(), destination);
        QCOMPARE(f->Label1[1]->isEnabled(), destination);
        QCOMPARE(f->StatusBar1[0]->isEnabled(), destination);
        QCOMPARE(f->Frame1->isEnabled(), destination);
        QCOMPARE(f->Command2[0]->isEnabled(), destinationBrowse);
        QVERIFY(f->Text1[5]->isEnabled() && f->Command2[5]->isEnabled());
    }

    void browseKeepsTheChosenCaseAndTheProgramsFilterStays()
    {
        Filemaint* f = openWith(QString());
        dialogs->fileAnswers.enqueue(std::nullopt);
        f->Command2[5]->click();
        QCOMPARE(dialogs->fileCalls.size(), 1);
        QCOMPARE(dialogs->fileCalls[0].title, QStringLiteral("File Maintenance"));
        QCOMPARE(dialogs->fileCalls[0].filter, QString());
        QCOMPARE(dialogs->fileCalls[0].initialDir, QString());
        QVERIFY(!dialogs->fileCalls[0].mustExist);
        QVERIFY(dialogs->boxes.isEmpty());
        QCOMPARE(f->Text1[5]->text(), QString());

        env->touch(QStringLiteral("Mixed.TXT"));
        dialogs->fileAnswers.enqueue(env->path(QStringLiteral("Mixed.TXT")));
        f->Command2[5]->click();
        QCOMPARE(f->Text1[5]->text(), env->path(QStringLiteral("Mixed.TXT")));

        choose(f, "Run Program");
        choose(f, "Copy");
        f->Command2[0]->click();
        QCOMPARE(dialogs->fileCalls[2].filter, QStringLiteral("Programs (*.exe;*.com;*.bat)|*.exe;*.com;*.bat"));
        QCOMPARE(dialogs->fileCalls[2].initialDir, QString());
    }

    void attributeDisplay()
    {
        env->touch(QStringLiteral(".hidden"));
        env->touch(QStringLiteral("there.txt"));
        Filemaint* f = openWith(QString());
        f->Text1[5]->setText(QStringLiteral(".hidden"));
        QCOMPARE(f->StatusBar1[5]->text(2), QStringLiteral("Hidden "));
        f->Text1[5]->setText(QStringLiteral("missing"));
        QCOMPARE(f->StatusBar1[5]->text(2), QStringLiteral("Normal "));
        f->Text1[0]->setText(QStringLiteral("new name"));
        QCOMPARE(f->StatusBar1[0]->text(2), QStringLiteral("Normal "));
        f->StatusBar1[0]->panel(2)->setText(QStringLiteral("as it was"));
        f->Text1[0]->setText(QStringLiteral("there.txt"));
        QCOMPARE(f->StatusBar1[0]->text(2), QStringLiteral("as it was"));
        f->Text1[0]->clear();
        QCOMPARE(f->StatusBar1[0]->text(2), QStringLiteral("as it was"));
    }

    void invalidEntries_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::newRow("no source") << "Copy" << "" << "b.txt";
        QTest::newRow("no source to run") << "Run Program" << "" << "";
        QTest::newRow("missing source") << "Delete" << "gone.txt" << "";
        QTest::newRow("folder as source") << "Copy" << "sub" << "b.txt";
        QTest::newRow("empty destination") << "Copy" << "a.txt" << "";
        // The same file under any of its names: moving or copying it onto itself would lose it.
        QTest::newRow("move onto itself") << "Move" << "a.txt" << "a.txt";
        QTest::newRow("rename onto ./itself") << "Rename" << "a.txt" << "./a.txt";
        QTest::newRow("rename through ..") << "Rename" << "a.txt" << "sub/../a.txt";
        QTest::newRow("move onto a hard link") << "Move" << "a.txt" << "link.txt";
        QTest::newRow("copy onto a hard link") << "Copy" << "a.txt" << "link.txt";
        QTest::newRow("copy onto full path") << "Copy" << "a.txt" << "@a.txt";
    }
    void invalidEntries()
    {
        QFETCH(QString, action);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        env->touch(QStringLiteral("a.txt"), "precious");
        QDir(env->folder()).mkdir(QStringLiteral("sub"));
        QVERIFY(::link(QFile::encodeName(env->path("a.txt")).constData(),
                       QFile::encodeName(env->path("link.txt")).constData()) == 0);
        destination.replace(u'@', env->folder() + u'/');
        Filemaint* f = openWith(QString());
        choose(f, action.toLatin1().constData());
        f->Text1[5]->setText(source);
        f->Text1[0]->setText(destination);
        f->Command1[0]->click();
        verifyInvalidEntriesBox();
        verifyStillOpen();
        QCOMPARE(contents(env->path("a.txt")), QByteArray("precious"));
        QCOMPARE(contents(env->path("link.txt")), QByteArray("precious"));
        QCOMPARE(QDir(env->folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void bareNameSourceNeedsTheCurrentFolder()
    {
        env->touch(QStringLiteral("a.txt"));
        Filemaint* f = openWith(QStringLiteral("a.txt"));
        QDir::setCurrent(env->dir.path());
        f->Text1[0]->setText(QStringLiteral("b.txt"));
        f->Command1[0]->click();
        verifyInvalidEntriesBox();
        verifyStillOpen();
        // Chosen with the browse button, the full path works.
        dialogs->fileAnswers.enqueue(env->path(QStringLiteral("a.txt")));
        f->Command2[5]->click();
        f->Text1[0]->setText(env->path(QStringLiteral("b.txt")));
        f->Command1[0]->click();
        QCOMPARE(dialogs->boxes.size(), 2);
        QCOMPARE(box(1).title, QStringLiteral("File Copied"));
        verifyFinished();
    }

    void copyAndItsMessages_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");  // S: source, D: destination
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new") << false << false << "File Copied" << "S\r was copied to \rD" << QByteArray("source");
        QTest::newRow("replace, yes") << true << true << "File Replaced" << "D\r Replaced!" << QByteArray("source");
        QTest::newRow("replace, no") << true << false << "" << "" << QByteArray("old");
    }
    void copyAndItsMessages()
    {
        QFETCH(bool, exists);
        QFETCH(bool, yes);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QByteArray, after);
        env->touch(QStringLiteral("s.txt"), "source");
        if (exists)
            env->touch(QStringLiteral("d.txt"), "old");
        Filemaint* f = openWith(QStringLiteral("s.txt"));
        f->Text1[0]->setText(QStringLiteral("d.txt"));
        dialogs->answers.enqueue(yes ? MsgResult::Yes : MsgResult::No);
        f->Command1[0]->click();
        int next = 0;
        if (exists) {
            QCOMPARE(box(0).title, QStringLiteral("Destination File Already Exists"));
            QCOMPARE(box(0).text, QStringLiteral("d.txt\rReplace this file?"));
            QCOMPARE(box(0).buttons, MsgButtons::YesNo);
            QCOMPARE(box(0).icon, MsgIcon::Stop);
            next = 1;
        }
        if (title.isEmpty()) {
            QCOMPARE(dialogs->boxes.size(), next);
        } else {
            QCOMPARE(dialogs->boxes.size(), next + 1);
            QCOMPARE(box(next).title, title);
            QCOMPARE(box(next).text, text.replace(u'S', QStringLiteral("s.txt")).replace(u'D', QStringLiteral("d.txt")));
            QCOMPARE(box(next).icon, MsgIcon::Information);
        }
        QCOMPARE(contents(env->path("d.txt")), after);
        QCOMPARE(contents(env->path("s.txt")), QByteArray("source"));
        // After the action, also after No, the main window is back and lists the files.
        verifyFinished();
        QCOMPARE(mainWindow()->file1->listCount(), 2);
    }

    void moveRenameAndTheirMessages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("move new") << "Move" << false << false << "File Moved" << "S\r moved to \rD\r";
        QTest::newRow("move replace") << "Move" << true << true << "File Moved" << "D\r Replaced!";
        QTest::newRow("move replace, no") << "Move" << true << false << "" << "";
        QTest::newRow("rename new") << "Rename" << false << false << "File Renamed" << "S\r renamed to \rD\r";
        QTest::newRow("rename replace") << "Rename" << true << true << "File Renamed" << "S\r renamed to D";
        QTest::newRow("rename replace, no") << "Rename" << true << false << "" << "";
    }
    void moveRenameAndTheirMessages()
    {
        QFETCH(QString, action);
        QFETCH(bool, exists);
        QFETCH(bool, yes);
        QFETCH(QString, title);
        QFETCH(QString, text);
        env->touch(QStringLiteral("s.txt"), "source");
        ::chmod(QFile::encodeName(env->path("s.txt")).constData(), 0600);
        QDir(env->folder()).mkdir(QStringLiteral("into"));
        const QString dest = env->path(QStringLiteral("into/d.txt"));
        if (exists)
            env->touch(QStringLiteral("into/d.txt"), "old");
        const ino_t inode = inodeOf(env->path("s.txt"));
        Filemaint* f = openWith(QStringLiteral("s.txt"));
        choose(f, action.toLatin1().constData());
        f->Text1[0]->setText(dest);
        dialogs->answers.enqueue(yes ? MsgResult::Yes : MsgResult::No);
        f->Command1[0]->click();
        const int next = exists ? 1 : 0;
        if (exists)
            QCOMPARE(box(0).text, dest + QStringLiteral("\rReplace this file?"));
        if (title.isEmpty()) {
            QCOMPARE(dialogs->boxes.size(), next);
            QCOMPARE(contents(dest), QByteArray("old"));
            QCOMPARE(contents(env->path("s.txt")), QByteArray("source"));
        } else {
            QCOMPARE(dialogs->boxes.size(), next + 1);
            QCOMPARE(box(next).title, title);
            QCOMPARE(box(next).text, text.replace(u'S', QStringLiteral("s.txt")).replace(u'D', dest));
            // Only the destination is left, holding the source: the same file, renamed.
            QVERIFY(!QFile::exists(env->path("s.txt")));
            QCOMPARE(contents(dest), QByteArray("source"));
            QCOMPARE(inodeOf(dest), inode);
            QCOMPARE(modeOf(dest), mode_t(0600));
        }
        verifyFinished();
    }

    void deleteGoesToTheTrashAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteGoesToTheTrashAfterTheQuestion()
    {
        QFETCH(bool, yes);
        env->touch(QStringLiteral("old.txt"), "some text");
        Filemaint* f = openWith(QStringLiteral("old.txt"));
        choose(f, "Delete");
        dialogs->answers.enqueue(yes ? MsgResult::Yes : MsgResult::No);
        f->Command1[0]->click();
        QCOMPARE(box(0).title, QStringLiteral("Confirm File Delete"));
        QCOMPARE(box(0).text, QStringLiteral("old.txt\rDelete this file?"));
        QCOMPARE(box(0).buttons, MsgButtons::YesNo);
        QCOMPARE(box(0).icon, MsgIcon::Stop);
        const QString trashed = QString::fromLocal8Bit(trashHome) + QStringLiteral("/.local/share/Trash/files/old.txt");
        if (yes) {
            QCOMPARE(dialogs->boxes.size(), 2);
            QCOMPARE(box(1).title, QStringLiteral("File Deleted"));
            QCOMPARE(box(1).text, QStringLiteral("old.txt\r was Deleted!"));
            QCOMPARE(box(1).icon, MsgIcon::Information);
            QVERIFY(!QFile::exists(env->path("old.txt")));
            QCOMPARE(contents(trashed), QByteArray("some text"));
        } else {
            QCOMPARE(dialogs->boxes.size(), 1);
            QCOMPARE(contents(env->path("old.txt")), QByteArray("some text"));
            QVERIFY(!QFile::exists(trashed));
        }
        verifyFinished();
    }

    void runProgramStartsTheFileItselfWithoutAShell()
    {
        env->touch(QStringLiteral("$(touch x) -v.exe"));
        RecordingStarter starter;
        Filemaint* f = openWith(QString());
        choose(f, "Run Program");
        f->Text1[5]->setText(QStringLiteral("$(touch x) -v.exe"));
        f->Command1[0]->click();
        QCOMPARE(starter.calls.size(), 1);
        QCOMPARE(starter.calls[0].program, env->path(QStringLiteral("$(touch x) -v.exe")));
        QVERIFY(starter.calls[0].arguments.isEmpty());
        QVERIFY(dialogs->boxes.isEmpty());
        verifyFinished();
    }

    void runProgramOnAMissingFileReportsTheFailure()
    {
        Filemaint* f = openWith(QString());
        choose(f, "Run Program");
        f->Text1[5]->setText(QStringLiteral("no-such-program.exe"));
        f->Command1[0]->click();  // the real starter: nothing to start
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(box(0).title, QStringLiteral("File Error"));
        QCOMPARE(box(0).text, QStringLiteral("Error!\rNumber:53\rFile not found"));
        QCOMPARE(box(0).icon, MsgIcon::None);
        verifyStillOpen();
    }

    void fileInUseHasItsOwnBox()
    {
        env->touch(QStringLiteral("busy.exe"));
        FailingStarter starter(err::FileAlreadyOpen);
        Filemaint* f = openWith(QString());
        choose(f, "Run Program");
        f->Text1[5]->setText(QStringLiteral("busy.exe"));
        f->Command1[0]->click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(box(0).text, QStringLiteral("File Open Error\rFile in Use"));
        QCOMPARE(box(0).title, QStringLiteral("File Error"));
        verifyStillOpen();
    }

    void failedCopyLeavesNothingBehind()
    {
        env->touch(QStringLiteral("s.txt"), "source");
        Filemaint* f = openWith(QStringLiteral("s.txt"));
        f->Text1[0]->setText(env->path(QStringLiteral("no/such/folder/d.txt")));
        f->Command1[0]->click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(box(0).text, QStringLiteral("Error!\rNumber:76\rPath not found"));
        verifyStillOpen();
        QCOMPARE(contents(env->path("s.txt")), QByteArray("source"));
    }

    void cancelAndTheCloseButtonBringTheMainWindowBack_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("cancel") << false;
        QTest::newRow("close button") << true;
    }
    void cancelAndTheCloseButtonBringTheMainWindowBack()
    {
        QFETCH(bool, closeButton);
        env->touch(QStringLiteral("a.txt"), "kept");
        Filemaint* f = openWith(QStringLiteral("a.txt"));
        choose(f, "Delete");
        if (closeButton)
            f->close();
        else
            f->Command1[1]->click();
        QVERIFY(dialogs->boxes.isEmpty());
        verifyFinished();
        QCOMPARE(contents(env->path("a.txt")), QByteArray("kept"));
    }
};

QTEST_MAIN(TestFilemaint)
#include "tst_filemaint.moc"
