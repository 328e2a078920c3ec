// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "dialogsession.h"
#include "dirlistbox.h"
#include "faults.h"
#include "filelistbox.h"
#include "filemaint.h"
#include "nativenames.h"
#include "nativetree.h"
#include "programrecorder.h"
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;
using fern::test::otherFileSystemFolder;

namespace {
// Reads the whole file for comparison. A file that cannot be opened yields the marker "<missing>"
// instead of empty bytes, so a vanished file and an empty one never compare equal.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns the inode number of the file that stat reaches from path, following a symbolic link, or
// 0 when stat fails. The move and rename checks compare it before and after to tell a rename apart
// from a copy and delete.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Reads a file through its raw byte name, with no QString in between, so a name holding a byte
// that is no UTF-8 reaches exactly that file. An unopenable path gives "<missing>", matching
// contents().
QByteArray rawContents(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    // The loop stops when read returns 0 at end of file or a negative value on error; either way
    // the bytes read so far are returned.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

// Creates or truncates the file at the raw byte path with mode 0644 and writes every byte in one
// call. The result is true only when that single write covered all bytes and close succeeded, so a
// short write counts as a failure.
bool rawWrite(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close runs even after a short write, so the descriptor is released on both paths; && keeps
    // the close result in the answer.
    return ::close(fd) == 0 && ok;
}

// Keeps only the permission bits (mask 0777) and drops the file type bits, so a file set to 0600
// reads back as 0600. Gives 0 when stat fails.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A program starter whose every start throws AppError with the number it was built with.
// Constructing it installs it through setProgramStarter and its destructor clears it again, so its
// scope on the stack bounds the test that uses it.
class FailingStarter : public ProgramStarter {
public:
    explicit FailingStarter(int number) : number_(number) { setProgramStarter(this); }
    ~FailingStarter() override { setProgramStarter(nullptr); }
    void start(const ProgramCall&) override { throw AppError(number_); }

private:
    int number_;
};
}  // namespace

// Drives the File Maintenance dialog through the DialogSession fixture. A test opens it from the
// main window's Tools menu, picks an action, fills the entries, clicks a button, and then checks
// the message boxes recorded in dialogs->boxes, the files on disk, and whether the main window
// came back. Answers to questions and file requesters are queued beforehand in dialogs->answers
// and dialogs->fileAnswers, because the boxes are recorded and not shown. trashHome holds the test
// folder as bytes, so trash paths can be built for names that are no UTF-8.
class TestFilemaint : public QObject, protected DialogSession {
    Q_OBJECT

    QByteArray trashHome;

    // Tools "File" with `selected` current in the main window's list ("" for none).
    Filemaint* openWith(const QString& selected)
    {
        // start() brings up the main window. Clicking the name first makes it the current file
        // that the dialog opens on.
        start();
        if (!selected.isEmpty())
            click(selected);
        // The menu action is found by its object name. Triggering it swaps the main window for the
        // dialog.
        act("mnuToolsFReq(11)")->trigger();
        // Runs the pending deferred deletions, so the closed main window is really gone before the
        // dialog is looked up.
        flushDeletes();
        return dialog<Filemaint>("Filemaint");
    }
    void choose(Filemaint* f, const char* caption)
    {
        // Options are matched by their visible caption. A caption that matches no button clicks
        // nothing and leaves the previous action chosen.
        for (QRadioButton* o : f->Option2) {
            if (o->text() == QLatin1String(caption))
                o->click();
        }
    }
    // The i-th recorded message box, in the order the boxes were raised.
    const MessageBoxCall& box(int i) const { return dialogs->boxes.at(i); }
    // The dialog finished: it is gone and the main window is back, in its normal state.
    void verifyFinished()
    {
        // Flushes first, so a deleted dialog that is still pending deletion cannot pass the check
        // as if it were still there.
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
    // The single box that every refused set of entries raises. Its lines are separated by \r.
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
        // Each test starts from a fresh session: a new test folder, an empty box log and empty
        // answer queues.
        beginDialogSession();
        // Deleted files go to a trash inside the test's own folder.
        trashHome = QFile::encodeName(env->dir.path());
        qputenv("HOME", trashHome);
        qputenv("XDG_DATA_HOME", trashHome + "/.local/share");
    }
    void cleanup()
    {
        // Names that are no UTF-8 are removed by their bytes; the folder itself goes with the session.
        for (const QByteArray& name : {QByteArray("files"), QByteArray(".local")})
            removeTree(QFile::encodeName(env->dir.path()) + '/' + name);
        endDialogSession();
    }

    // With a file selected, the dialog opens on Copy, shows that file's name read-only in the
    // source entry, and the main window stays closed while the dialog is open.
    void opensOnTheSelectedFileAndClosesTheMainWindow()
    {
        env->touch(QStringLiteral("a.txt"));
        Filemaint* f = openWith(QStringLiteral("a.txt"));
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("Fernscope - File Maintenance"));
        QVERIFY(!mainWindow());
        // In this dialog Text1[5] is the source entry and Text1[0] the destination; StatusBar1 and
        // Command2 follow the same indices, as the tooltips below show.
        QCOMPARE(f->Text1[5]->text(), QStringLiteral("a.txt"));
        QVERIFY(f->Text1[5]->isReadOnly());
        QCOMPARE(f->StatusBar1[5]->text(1), QStringLiteral("File Attributes"));
        QCOMPARE(f->StatusBar1[5]->text(2), QStringLiteral("Normal "));
        QVERIFY(f->Option2[0]->isChecked());
        QCOMPARE(f->Label1[0]->text(), QStringLiteral("File to Copy:"));
        QCOMPARE(f->Label1[1]->text(), QStringLiteral("To:"));
        // Command1[1] is the default button. In the tests below it cancels, and Command1[0]
        // carries out the chosen action.
        QVERIFY(f->Command1[1]->isDefault());
        QCOMPARE(f->Text1[5]->toolTip(), QStringLiteral("'From' Filename"));
        QCOMPARE(f->Command2[0]->toolTip(), QStringLiteral("Select 'To' Folder or Filename from a File Requester"));
        QCOMPARE(f->Command2[5]->toolTip(), QStringLiteral("Select 'From' Folder or Filename from a File Requester "));
    }

    // One row per option index: the source label it shows, whether the destination widgets are
    // enabled, and whether the destination can be browsed. Rename keeps a destination but loses
    // its browse button; Delete and Run Program lose the destination altogether.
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
        // The option's index is the number selectedAction reports, 0 for Copy through 4 for Run
        // Program.
        QCOMPARE(f->selectedAction(), option);
        QCOMPARE(f->Label1[0]->text(), label);
        QCOMPARE(f->Text1[0]->isEnabled(), destination);
        QCOMPARE(f->Label1[1]->isEnabled(), destination);
        QCOMPARE(f->StatusBar1[0]->isEnabled(), destination);
        QCOMPARE(f->Frame1->isEnabled(), destination);
        QCOMPARE(f->Command2[0]->isEnabled(), destinationBrowse);
        // Whatever the action, the source entry and its browse button stay enabled.
        QVERIFY(f->Text1[5]->isEnabled() && f->Command2[5]->isEnabled());
    }

    // A cancelled requester leaves the source empty and raises no box. A picked name is taken as
    // the requester returned it, case included.
    void browseKeepsTheChosenCaseAndTheProgramsFilterStays()
    {
        Filemaint* f = openWith(QString());
        // std::nullopt stands for a requester the user cancelled.
        dialogs->fileAnswers.enqueue(std::nullopt);
        f->Command2[5]->click();
        QCOMPARE(dialogs->fileCalls.size(), 1);
        QCOMPARE(dialogs->fileCalls[0].title, QStringLiteral("File Maintenance"));
        // The source requester opens with no filter and no starting folder, and does not demand
        // that the file already exist.
        QCOMPARE(dialogs->fileCalls[0].filter, QString());
        QCOMPARE(dialogs->fileCalls[0].initialDir, QString());
        QVERIFY(!dialogs->fileCalls[0].mustExist);
        QVERIFY(dialogs->boxes.isEmpty());
        QCOMPARE(f->Text1[5]->text(), QString());

        env->touch(QStringLiteral("Mixed.TXT"));
        dialogs->fileAnswers.enqueue(env->path(QStringLiteral("Mixed.TXT")));
        f->Command2[5]->click();
        QCOMPARE(f->Text1[5]->text(), env->path(QStringLiteral("Mixed.TXT")));

        // Choosing Run Program sets the Programs filter, and going back to Copy does not reset it:
        // the third requester call, the destination browse, still carries that filter.
        choose(f, "Run Program");
        choose(f, "Copy");
        f->Command2[0]->click();
        QCOMPARE(dialogs->fileCalls[2].filter, QStringLiteral("Programs (*.exe;*.com;*.bat)|*.exe;*.com;*.bat"));
        QCOMPARE(dialogs->fileCalls[2].initialDir, QString());
    }

    // The attribute panel follows the entry as it is typed. A dot-file reads Hidden and a missing
    // source reads Normal. A new destination name reads Normal, while an existing destination name
    // or an emptied field leaves the panel as it was; a marker written into panel 2 beforehand
    // shows this.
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

    // Each row must be refused with the same File Error box and leave the disk unchanged. An "@"
    // in the destination is replaced by the folder path plus a slash, so the last row names the
    // source by its absolute path.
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
        // link.txt is made in invalidEntries as a hard link to a.txt, so the two share one inode
        // although their names differ.
        QTest::newRow("move onto a hard link") << "Move" << "a.txt" << "link.txt";
        QTest::newRow("copy onto a hard link") << "Copy" << "a.txt" << "link.txt";
        QTest::newRow("copy onto full path") << "Copy" << "a.txt" << "@a.txt";
    }
    void invalidEntries()
    {
        QFETCH(QString, action);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        // a.txt and its hard link are the only files; sub is a folder. That is why exactly two
        // file entries must remain after a refused action.
        env->touch(QStringLiteral("a.txt"), "precious");
        QDir(env->folder()).mkdir(QStringLiteral("sub"));
        QVERIFY(::link(QFile::encodeName(env->path("a.txt")).constData(),
                       QFile::encodeName(env->path("link.txt")).constData()) == 0);
        destination.replace(u'@', env->folder() + u'/');
        Filemaint* f = openWith(QString());
        // The action name doubles as the radio button caption that choose() looks for.
        choose(f, action.toLatin1().constData());
        f->Text1[5]->setText(source);
        f->Text1[0]->setText(destination);
        f->Command1[0]->click();
        verifyInvalidEntriesBox();
        verifyStillOpen();
        // Both names still hold the original bytes, so a refused copy or move onto the same inode
        // did not truncate it.
        QCOMPARE(contents(env->path("a.txt")), QByteArray("precious"));
        QCOMPARE(contents(env->path("link.txt")), QByteArray("precious"));
        QCOMPARE(QDir(env->folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A bare name is the file in the folder the file list showed, whatever the process's
    // current folder is.
    void bareNamesAreInTheListedFolder()
    {
        // The dialog opens on a.txt from the listed folder. Then the process's current folder is
        // moved to env->dir, so the bare name b.txt must still resolve against the listed folder.
        env->touch(QStringLiteral("a.txt"), "listed");
        Filemaint* f = openWith(QStringLiteral("a.txt"));
        QVERIFY(QDir::setCurrent(env->dir.path()));
        // Removes any b.txt from the new current folder, so that the later check that it does not
        // exist there proves where the copy went.
        QFile::remove(env->dir.filePath(QStringLiteral("b.txt")));
        f->Text1[0]->setText(QStringLiteral("b.txt"));
        f->Command1[0]->click();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(box(0).title, QStringLiteral("File Copied"));
        QCOMPARE(box(0).text, QStringLiteral("a.txt\r was copied to \rb.txt"));
        QCOMPARE(contents(env->path("b.txt")), QByteArray("listed"));
        QVERIFY(!QFile::exists(env->dir.filePath(QStringLiteral("b.txt"))));
        verifyFinished();
    }

    // A program started from one folder, then Delete on the file of the same name in the
    // folder browsed to next: that folder's file goes, the first one stays.
    void deleteAfterAProgramStartFromAnotherFolder()
    {
        // Two folders hold files of the same name with different contents, so the checks can tell
        // which one an action touched.
        QVERIFY(QDir(env->folder()).mkdir(QStringLiteral("A")));
        QVERIFY(QDir(env->folder()).mkdir(QStringLiteral("B")));
        env->touch(QStringLiteral("A/same.txt"), "in A");
        env->touch(QStringLiteral("B/same.txt"), "in B");
        // tool1 is recorded and saved under setting adv1. The test then expects mnuToolsTool[6] to
        // start it with A as the current folder of the file list.
        ProgramRecorder programs;
        programs.add(QStringLiteral("tool1"));
        writesetting(QStringLiteral("adv1"), QStringLiteral("tool1"));
        start();
        form->Dir1->setPath(env->path(QStringLiteral("A")));
        click(QStringLiteral("same.txt"));
        form->mnuToolsTool[6]->trigger();
        const QStringList run = programs.waitForRun(QStringLiteral("tool1"));
        QVERIFY2(!run.isEmpty(), "the tool did not run");
        // The tool's recorded run begins with A's canonical path, showing that it was started from
        // A.
        QCOMPARE(run.first(), QFileInfo(env->path(QStringLiteral("A"))).canonicalFilePath());
        QCOMPARE(dialogs->boxes.size(), 0);

        // Browsing to B afterwards means Delete must act on B/same.txt and leave the same-named
        // file in A alone.
        form->Dir1->setPath(env->path(QStringLiteral("B")));
        click(QStringLiteral("same.txt"));
        act("mnuToolsFReq(11)")->trigger();
        flushDeletes();
        Filemaint* f = dialog<Filemaint>("Filemaint");
        QVERIFY(f);
        choose(f, "Delete");
        // The single Yes answers the delete question. Box 0 is that question and box 1 the result.
        dialogs->answers.enqueue(MsgResult::Yes);
        f->Command1[0]->click();
        QCOMPARE(dialogs->boxes.size(), 2);
        QCOMPARE(box(1).text, QStringLiteral("same.txt\r was Deleted!"));
        QCOMPARE(contents(env->path("A/same.txt")), QByteArray("in A"));
        QVERIFY(!QFile::exists(env->path("B/same.txt")));
        QCOMPARE(contents(QString::fromLocal8Bit(trashHome) + QStringLiteral("/.local/share/Trash/files/same.txt")),
                 QByteArray("in B"));
        verifyFinished();
    }

    // The file picked in the list is the file acted on, when its name holds a byte that is
    // no UTF-8 and a file named with U+FFFD in that place lies beside it.
    void namesThatAreNotUtf8_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("other");
        // The first name holds a byte that is no UTF-8. The second spells U+FFFD in UTF-8 at that
        // place, so both can look the same once shown as text.
        const QByteArray lone = "bad\xff.txt", replacement = "bad\xef\xbf\xbd.txt";
        QTest::newRow("delete, lone byte") << "Delete" << lone << replacement;
        QTest::newRow("delete, U+FFFD") << "Delete" << replacement << lone;
        QTest::newRow("copy, lone byte") << "Copy" << lone << replacement;
        QTest::newRow("rename, lone byte") << "Rename" << lone << replacement;
    }
    void namesThatAreNotUtf8()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, other);
        const QByteArray folder = QFile::encodeName(env->folder()) + '/';
        // Both files are written through raw byte paths, because only bytes can name the lone-byte
        // file exactly.
        QVERIFY(rawWrite(folder + chosen, "chosen"));
        QVERIFY(rawWrite(folder + other, "other"));
        // fromNativeName gives the QString that openWith clicks in the list and that the source
        // entry must then show.
        const QString name = fromNativeName(chosen);
        Filemaint* f = openWith(name);
        QCOMPARE(f->Text1[5]->text(), name);
        choose(f, action.toLatin1().constData());
        // Delete takes no destination; Copy and Rename write to out.txt, which does not exist yet.
        if (action != u"Delete")
            f->Text1[0]->setText(QStringLiteral("out.txt"));
        // Only Delete asks a question and uses this Yes. Copy and Rename to a new name ask nothing
        // and raise only the result box.
        dialogs->answers.enqueue(MsgResult::Yes);
        f->Command1[0]->click();
        QCOMPARE(rawContents(folder + other), QByteArray("other"));
        if (action == u"Delete") {
            // displayName(name) is how the boxes spell a name that came from bytes.
            QCOMPARE(box(0).text, displayName(name) + QStringLiteral("\rDelete this file?"));
            QCOMPARE(box(1).text, displayName(name) + QStringLiteral("\r was Deleted!"));
            QCOMPARE(rawContents(folder + chosen), QByteArray("<missing>"));
            QCOMPARE(rawContents(trashHome + "/.local/share/Trash/files/" + chosen), QByteArray("chosen"));
        } else {
            QCOMPARE(dialogs->boxes.size(), 1);
            QCOMPARE(rawContents(folder + "out.txt"), QByteArray("chosen"));
            // Copy keeps the chosen file, while Rename leaves only out.txt.
            QCOMPARE(rawContents(folder + chosen), action == u"Copy" ? QByteArray("chosen") : QByteArray("<missing>"));
        }
        verifyFinished();
    }

    // The file requester spells a byte that is no UTF-8 as U+FFFD. The name it returns is
    // taken for the one file it can stand for; where two files look alike it is refused.
    void browsedNameThatIsNotUtf8_data()
    {
        QTest::addColumn<bool>("lone");
        QTest::addColumn<bool>("replacement");
        QTest::newRow("only the lone byte") << true << false;
        QTest::newRow("only U+FFFD") << false << true;
        QTest::newRow("both") << true << true;
    }
    void browsedNameThatIsNotUtf8()
    {
        QFETCH(bool, lone);
        QFETCH(bool, replacement);
        const QByteArray folder = QFile::encodeName(env->folder()) + '/';
        if (lone)
            QVERIFY(rawWrite(folder + "bad\xff.txt", "lone"));
        if (replacement)
            QVERIFY(rawWrite(folder + "bad\xef\xbf\xbd.txt", "replacement"));
        Filemaint* f = openWith(QString());
        // The requester hands back the U+FFFD spelling, whichever file is really on disk.
        const QString shown = env->path(QString::fromUtf8("bad\xef\xbf\xbd.txt"));
        dialogs->fileAnswers.enqueue(shown);
        f->Command2[5]->click();
        // When both files exist, the name could stand for either one, so it is refused with an
        // explanation and the source stays empty.
        if (lone && replacement) {
            QCOMPARE(dialogs->boxes.size(), 1);
            QCOMPARE(box(0).title, QStringLiteral("File Error"));
            QCOMPARE(box(0).text, shown + QStringLiteral("\rMore than one file has this name as the file requester "
                                                         "shows it.\rSelect the file in the main window's file list "
                                                         "instead."));
            QCOMPARE(f->Text1[5]->text(), QString());
            return;
        }
        QVERIFY(dialogs->boxes.isEmpty());
        // With one candidate, the source holds the name of the file that really exists, in the
        // same form the list would give. The copy then carries that file's contents.
        QCOMPARE(f->Text1[5]->text(), fromNativeName(folder + (lone ? "bad\xff.txt" : "bad\xef\xbf\xbd.txt")));
        f->Text1[0]->setText(QStringLiteral("copy.txt"));
        f->Command1[0]->click();
        QCOMPARE(contents(env->path("copy.txt")), lone ? QByteArray("lone") : QByteArray("replacement"));
        verifyFinished();
    }

    // No trash can take a file on a mount whose trash is blocked while the home trash is on
    // another file system: a second question, with No as its default, decides.
    void deleteWhereNoTrashCanTakeTheFile_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes deletes") << true;
        QTest::newRow("no keeps") << false;
    }
    void deleteWhereNoTrashCanTakeTheFile()
    {
        QFETCH(bool, yes);
        // An empty result means no second writable file system was found, and the test is skipped.
        const QString top = otherFileSystemFolder(env->folder());
        if (top.isEmpty())
            QSKIP("no second writable file system on this machine");
        // A plain file named .Trash-<euid> at the top of that mount takes the place of the
        // per-user trash folder there. An existing .Trash or .Trash-<euid> would be disturbed, so
        // the test skips instead.
        const QString blocker = top + QStringLiteral("/.Trash-") + QString::number(::geteuid());
        if (QFileInfo::exists(blocker) || QFileInfo::exists(top + QStringLiteral("/.Trash")))
            QSKIP("a trash already stands at the top of the second file system");
        QVERIFY(rawWrite(QFile::encodeName(blocker), "not a trash"));
        // The guard removes the blocker on every way out, including a failed QVERIFY that returns
        // early.
        auto removeBlocker = qScopeGuard([&] { QFile::remove(blocker); });
        // The file lives on the other file system, so neither the blocked mount trash nor the home
        // trash can take it.
        NativeTemporaryDir there(top + QStringLiteral("/fernscope-filemaint-XXXXXX"));
        QVERIFY(there.isValid());
        const QString file = there.filePath(QStringLiteral("far.txt"));
        QVERIFY(rawWrite(QFile::encodeName(file), "far away"));

        Filemaint* f = openWith(QString());
        choose(f, "Delete");
        f->Text1[5]->setText(file);
        // The first Yes confirms the delete; the second answers the permanent-delete question.
        dialogs->answers.enqueue(MsgResult::Yes);
        dialogs->answers.enqueue(yes ? MsgResult::Yes : MsgResult::No);
        f->Command1[0]->click();
        QCOMPARE(box(0).text, file + QStringLiteral("\rDelete this file?"));
        QCOMPARE(box(1).title, QStringLiteral("Cannot Move to Trash"));
        QCOMPARE(box(1).text,
                 file + QStringLiteral("\rThis file cannot be moved to the trash.\rDelete it permanently?"));
        QCOMPARE(box(1).buttons, MsgButtons::YesNo);
        QCOMPARE(box(1).icon, MsgIcon::Stop);
        // No is the default button, so just pressing Enter keeps the file.
        QVERIFY(box(1).noIsDefault);
        if (yes) {
            QCOMPARE(dialogs->boxes.size(), 3);
            QCOMPARE(box(2).title, QStringLiteral("File Deleted"));
            QCOMPARE(box(2).text, file + QStringLiteral("\r was Deleted!"));
            QVERIFY(!QFile::exists(file));
        } else {
            QCOMPARE(dialogs->boxes.size(), 2);
            QCOMPARE(contents(file), QByteArray("far away"));
        }
        verifyFinished();
    }

    // Move (and Copy) onto a symbolic link replace the file at the end of the link, on one
    // file system and across two, keep the link, and the question names that file.
    void ontoALinkTheLinksTargetIsReplaced_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("move, one file system") << "Move" << false;
        QTest::newRow("move, across file systems") << "Move" << true;
        QTest::newRow("copy, one file system") << "Copy" << false;
        QTest::newRow("copy, across file systems") << "Copy" << true;
    }
    void ontoALinkTheLinksTargetIsReplaced()
    {
        QFETCH(QString, action);
        QFETCH(bool, otherFileSystem);
        // The temporary folder is made only for the cross-file-system rows and, held here, lives
        // until the test ends.
        std::unique_ptr<NativeTemporaryDir> there;
        QString target = env->path(QStringLiteral("real/target.txt"));
        // On one file system the link text is relative and resolves against link.txt's folder.
        // Across file systems it is the target's absolute path, as bytes.
        QByteArray linkText = "real/target.txt";
        if (otherFileSystem) {
            const QString other = otherFileSystemFolder(env->folder());
            if (other.isEmpty())
                QSKIP("no second writable file system on this machine");
            there = std::make_unique<NativeTemporaryDir>(other + QStringLiteral("/fernscope-filemaint-XXXXXX"));
            QVERIFY(there->isValid());
            target = there->filePath(QStringLiteral("target.txt"));
            linkText = QFile::encodeName(target);
        } else {
            QVERIFY(QDir(env->folder()).mkdir(QStringLiteral("real")));
        }
        QVERIFY(rawWrite(QFile::encodeName(target), "old"));
        QVERIFY(::symlink(linkText.constData(), QFile::encodeName(env->path("link.txt")).constData()) == 0);
        env->touch(QStringLiteral("s.txt"), "source");
        Filemaint* f = openWith(QStringLiteral("s.txt"));
        choose(f, action.toLatin1().constData());
        f->Text1[0]->setText(QStringLiteral("link.txt"));
        dialogs->answers.enqueue(MsgResult::Yes);
        f->Command1[0]->click();
        QCOMPARE(box(0).title, QStringLiteral("Destination File Already Exists"));
        // The question and the result both name the file at the end of the link, not link.txt.
        QCOMPARE(box(0).text, target + QStringLiteral("\rReplace this file?"));
        QCOMPARE(dialogs->boxes.size(), 2);
        QCOMPARE(box(1).text, target + QStringLiteral("\r Replaced!"));
        QCOMPARE(contents(target), QByteArray("source"));
        QVERIFY(QFileInfo(env->path("link.txt")).isSymLink());
        // link.txt is still a link pointing at the same target. The paths are compared as encoded
        // bytes.
        QCOMPARE(QFile::encodeName(QFile::symLinkTarget(env->path("link.txt"))), QFile::encodeName(QFileInfo(target).absoluteFilePath()));
        // Move takes the source away and Copy keeps it.
        QCOMPARE(QFile::exists(env->path("s.txt")), action == u"Copy");
        verifyFinished();
    }

    // In text, S and D stand for the source and destination names. An empty title means that no
    // box follows the question.
    void copyAndItsMessages_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");  // S: source, D: destination
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new") << false << false << "File Copied" << "S\r was copied to \rD" << QByteArray("source");
        QTest::newRow("replace, yes") << true << true << "File Replaced" << "D\r Replaced!" << QByteArray("source");
        // Answering No to the replace question raises no further box, and d.txt keeps "old".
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
        // One answer is queued either way. When d.txt is new no question is asked and the answer
        // goes unused.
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
            // The fixed wording contains no capital S or D, so the replacements touch only the
            // placeholders. For example "S\r was copied to \rD" becomes "s.txt\r was copied to
            // \rd.txt".
            QCOMPARE(box(next).text, text.replace(u'S', QStringLiteral("s.txt")).replace(u'D', QStringLiteral("d.txt")));
            QCOMPARE(box(next).icon, MsgIcon::Information);
        }
        QCOMPARE(contents(env->path("d.txt")), after);
        QCOMPARE(contents(env->path("s.txt")), QByteArray("source"));
        // After the action, also after No, the main window is back and lists the files.
        verifyFinished();
        // The list shows s.txt and d.txt, two entries, also in the No row where d.txt kept "old".
        QCOMPARE(mainWindow()->file1->listCount(), 2);
    }

    void moveRenameAndTheirMessages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The two actions word their messages differently. A Move that replaces reports only
        // "Replaced!", and a Rename that replaces uses a one-line "renamed to".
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
        // The inode is taken before the action. Finding it again at dest shows that the file was
        // renamed, not copied and removed.
        const ino_t inode = inodeOf(env->path("s.txt"));
        Filemaint* f = openWith(QStringLiteral("s.txt"));
        choose(f, action.toLatin1().constData());
        f->Text1[0]->setText(dest);
        dialogs->answers.enqueue(yes ? MsgResult::Yes : MsgResult::No);
        f->Command1[0]->click();
        // Index of the result box: 1 when a replace question came first, else 0.
        const int next = exists ? 1 : 0;
        if (exists)
            QCOMPARE(box(0).text, dest + QStringLiteral("\rReplace this file?"));
        if (title.isEmpty()) {
            QCOMPARE(dialogs->boxes.size(), next);
            // After No, both files are left exactly as they were.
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
    // Delete always asks first. Yes moves the file into the trash under the test folder; No leaves
    // it in place and puts nothing in the trash.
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
        // The trash path follows from the HOME and XDG_DATA_HOME set in init().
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

    // The name is full of shell syntax. The starter must receive the full path as the program with
    // no arguments, so neither "$(touch x)" nor "-v" is ever read as a command or an option.
    void runProgramStartsTheFileItselfWithoutAShell()
    {
        env->touch(QStringLiteral("$(touch x) -v.exe"));
        // The recording starter collects each start call in starter.calls, where the checks below
        // read it.
        RecordingStarter starter;
        Filemaint* f = openWith(QString());
        choose(f, "Run Program");
        f->Text1[5]->setText(QStringLiteral("$(touch x) -v.exe"));
        f->Command1[0]->click();
        QCOMPARE(starter.calls.size(), 1);
        QCOMPARE(starter.calls[0].program, env->path(QStringLiteral("$(touch x) -v.exe")));
        QVERIFY(starter.calls[0].arguments.isEmpty());
        // The program runs in the folder the file list shows, and no box is raised on success.
        QCOMPARE(starter.calls[0].workingDirectory, env->folder());
        QVERIFY(dialogs->boxes.isEmpty());
        verifyFinished();
    }

    // No starter is installed, so the program is started for real and fails because the file is
    // missing.
    void runProgramOnAMissingFileReportsTheFailure()
    {
        Filemaint* f = openWith(QString());
        choose(f, "Run Program");
        f->Text1[5]->setText(QStringLiteral("no-such-program.exe"));
        f->Command1[0]->click();  // the real starter: nothing to start
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(box(0).title, QStringLiteral("File Error"));
        // The description names the program the box is about.
        QCOMPARE(box(0).text, "Error!\rNumber:53\r" + env->path(QStringLiteral("no-such-program.exe")) + ": no such file");
        QCOMPARE(box(0).icon, MsgIcon::None);
        verifyStillOpen();
    }

    // A FileAlreadyOpen failure gets its own wording instead of the numbered error box, and the
    // dialog stays open.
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

    // The destination lies in a folder that does not exist. The copy fails with an error box, the
    // dialog stays open, and the source is untouched.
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

    // The main window comes back with its file list as the user left it: scrolled as far,
    // the same entries selected, or the file an action made current in their place.
    void fileListKeepsItsPlaceAfterAnAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("cancel") << "" << "" << "f36.txt" << QStringList{"f35.txt", "f36.txt"};
        // A copy in the listed folder makes the new file current and the only selected entry.
        QTest::newRow("copy") << "Copy" << "f36b.txt" << "f36b.txt" << QStringList{"f36b.txt"};
        QTest::newRow("rename") << "Rename" << "f36r.txt" << "f36r.txt" << QStringList{"f36r.txt"};
        // The deleted file's place goes to the next one; the rest of the selection stays.
        QTest::newRow("delete") << "Delete" << "" << "f37.txt" << QStringList{"f35.txt", "f37.txt"};
        // A copy into sub adds nothing to the listed folder, so the original current file and
        // selection come back.
        QTest::newRow("copy elsewhere") << "Copy" << "sub/f36.txt" << "f36.txt" << QStringList{"f35.txt", "f36.txt"};
    }
    void fileListKeepsItsPlaceAfterAnAction()
    {
        QFETCH(QString, action);
        QFETCH(QString, destination);
        QFETCH(QString, current);
        QFETCH(QStringList, selected);
        // Sixty files, f10.txt to f69.txt, so the list is long enough to scroll.
        for (int i = 10; i < 70; ++i)
            env->touch(QStringLiteral("f%1.txt").arg(i), "x");
        QDir(env->folder()).mkdir(QStringLiteral("sub"));
        start();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        FileListBox* list = form->file1;
        click(QStringLiteral("f35.txt"));
        // Rows count from f10.txt at row 0, so row 26 is f36.txt and row 25 is f35.txt, which is
        // added to the selection.
        list->setListIndex(26);  // f36.txt
        list->setSelected(25, true);
        // Row 20 is scrolled to the top. The recorded scroll value must be above 0, so a list that
        // reopened scrolled to the top would fail the comparison.
        list->scrollTo(list->model()->index(20, 0), QAbstractItemView::PositionAtTop);
        const int scroll = list->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        act("mnuToolsFReq(11)")->trigger();
        flushDeletes();
        Filemaint* f = dialog<Filemaint>("Filemaint");
        QVERIFY(f);
        QCOMPARE(f->Text1[5]->text(), QStringLiteral("f36.txt"));
        dialogs->answers.enqueue(MsgResult::Yes);
        // The Yes answers the Delete question and is unused for the other rows. The cancel row
        // presses Command1[1] instead.
        if (action.isEmpty()) {
            f->Command1[1]->click();
        } else {
            choose(f, qPrintable(action));
            f->Text1[0]->setText(destination);
            f->Command1[0]->click();
        }
        verifyFinished();
        // The main window is a new object after the dialog, so the list must be fetched again.
        list = mainWindow()->file1;
        QCOMPARE(list->path(), env->folder());
        QCOMPARE(list->fileName(), current);
        QStringList nowSelected;
        for (int row = 0; row < list->listCount(); ++row)
            if (list->isSelected(row))
                nowSelected << list->entry(row);
        QCOMPARE(nowSelected, selected);
        QCOMPARE(list->verticalScrollBar()->value(), scroll);
        // And the current file is the one previewed.
        QCOMPARE(mainWindow()->findChild<QLabel*>(QStringLiteral("fname1"))->text(), current);
    }

    void cancelAndTheCloseButtonBringTheMainWindowBack_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("cancel") << false;
        QTest::newRow("close button") << true;
    }
    // Closing the window counts like Cancel: no box, no change on disk, and the main window
    // returns.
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

// QTEST_MAIN supplies main() for the test. The moc file is included because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestFilemaint)
#include "tst_filemaint.moc"
