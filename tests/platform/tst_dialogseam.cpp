// SPDX-License-Identifier: GPL-3.0-or-later
// The production dialog seam with Qt's real message boxes and dialogs, answered by key and
// by mouse: the scripted stand-in the window tests use cannot show a fault of the seam itself.

#include "dialogseam.h"
#include "modalanswers.h"
#include "nativenames.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

Q_DECLARE_METATYPE(fern::MsgButtons)
Q_DECLARE_METATYPE(fern::MsgResult)

namespace {
// How the user answers: a button clicked with the mouse, or a key.
enum class Answer { ClickOk, ClickCancel, ClickYes, ClickNo, Enter, Escape };

// Creates or truncates a file at a path given as raw bytes, so no Qt encoding touches the name. It
// writes the path itself as the contents. A failed open or a short write is recorded as a failure
// of the running test.
void touchNative(const QByteArray& path)
{
    // O_CLOEXEC keeps the descriptor out of any process started while it is open. Mode 0644 is
    // narrowed by the umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    // The whole path must be written in one call. A partial count fails the comparison.
    QCOMPARE(::write(fd, path.constData(), size_t(path.size())), ssize_t(path.size()));
    ::close(fd);
}

// Types `name` into an open file dialog's name box and presses Enter there.
ModalAnswers::Step typeName(const QString& name)
{
    // The step captures name by value, so it stays valid after typeName returns. It receives the
    // dialog widget w once that dialog is up.
    return [name](QWidget* w) {
        // When no child with this object name exists, Escape dismisses the dialog instead of
        // leaving it open. The seam call then returns, and the test fails on its result rather
        // than blocking.
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        // Focusing and selecting everything first makes the typed text replace any name the dialog
        // already put in the box.
        edit->setFocus();
        edit->selectAll();
        // Key events carry ASCII only; other letters arrive as an input method gives them.
        bool ascii = true;
        for (QChar c : name)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(edit, name);
        else
            edit->insert(name);
        // Return in the name box accepts the dialog, as a user pressing Enter there would.
        QTest::keyClick(edit, Qt::Key_Return);
    };
}
}  // namespace
// Q_DECLARE_METATYPE must be used at global scope, which is why this comes after the anonymous
// namespace closes. It lets Answer serve as a QTest data column.
Q_DECLARE_METATYPE(Answer)

class TestDialogSeam : public QObject {
    Q_OBJECT

    QtDialogs seam;

private slots:
    // The table expects Enter to give the first button of each set, Ok or Yes. Escape gives Cancel
    // where Cancel is shown, No for Yes/No, and Ok for a lone Ok box.
    void everyButtonSetAnswersWhatWasPressed_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<MsgResult>("expected");
        QTest::newRow("OK: click") << MsgButtons::Ok << Answer::ClickOk << MsgResult::Ok;
        QTest::newRow("OK: Enter") << MsgButtons::Ok << Answer::Enter << MsgResult::Ok;
        QTest::newRow("OK: Escape") << MsgButtons::Ok << Answer::Escape << MsgResult::Ok;
        QTest::newRow("OK/Cancel: click OK") << MsgButtons::OkCancel << Answer::ClickOk << MsgResult::Ok;
        QTest::newRow("OK/Cancel: click Cancel") << MsgButtons::OkCancel << Answer::ClickCancel << MsgResult::Cancel;
        QTest::newRow("OK/Cancel: Enter") << MsgButtons::OkCancel << Answer::Enter << MsgResult::Ok;
        QTest::newRow("OK/Cancel: Escape") << MsgButtons::OkCancel << Answer::Escape << MsgResult::Cancel;
        QTest::newRow("Yes/No: click Yes") << MsgButtons::YesNo << Answer::ClickYes << MsgResult::Yes;
        QTest::newRow("Yes/No: click No") << MsgButtons::YesNo << Answer::ClickNo << MsgResult::No;
        QTest::newRow("Yes/No: Enter") << MsgButtons::YesNo << Answer::Enter << MsgResult::Yes;
        QTest::newRow("Yes/No: Escape") << MsgButtons::YesNo << Answer::Escape << MsgResult::No;
        QTest::newRow("Yes/No/Cancel: click Yes") << MsgButtons::YesNoCancel << Answer::ClickYes << MsgResult::Yes;
        QTest::newRow("Yes/No/Cancel: click No") << MsgButtons::YesNoCancel << Answer::ClickNo << MsgResult::No;
        QTest::newRow("Yes/No/Cancel: click Cancel")
            << MsgButtons::YesNoCancel << Answer::ClickCancel << MsgResult::Cancel;
        QTest::newRow("Yes/No/Cancel: Enter") << MsgButtons::YesNoCancel << Answer::Enter << MsgResult::Yes;
        QTest::newRow("Yes/No/Cancel: Escape") << MsgButtons::YesNoCancel << Answer::Escape << MsgResult::Cancel;
    }
    void everyButtonSetAnswersWhatWasPressed()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(Answer, answer);
        QFETCH(MsgResult, expected);
        // The answer is queued on user before messageBox is called, because the box is modal and
        // the call only returns once it is answered.
        ModalAnswers user;
        switch (answer) {
        case Answer::ClickOk: user.clickOnBox(QMessageBox::Ok); break;
        case Answer::ClickCancel: user.clickOnBox(QMessageBox::Cancel); break;
        case Answer::ClickYes: user.clickOnBox(QMessageBox::Yes); break;
        case Answer::ClickNo: user.clickOnBox(QMessageBox::No); break;
        case Answer::Enter: user.pressOnBox(Qt::Key_Return); break;
        case Answer::Escape: user.pressOnBox(Qt::Key_Escape); break;
        }
        // An empty title and a text holding "\r" are passed. The checks below expect
        // programTitle() as the shown title and "First\nSecond" as the shown text.
        const MsgResult got = seam.messageBox({QString(), QStringLiteral("First\rSecond"), buttons, MsgIcon::Question});
        QCOMPARE(user.unexpected, 0);
        QVERIFY(user.done());
        QCOMPARE(got, expected);
        QCOMPARE(user.boxes.size(), 1);
        QCOMPARE(user.boxes[0].title, programTitle());
        QCOMPARE(user.boxes[0].text, QStringLiteral("First\nSecond"));
        QCOMPARE(user.boxes[0].icon, QMessageBox::Question);
        // Each MsgButtons value must appear as exactly its standard button set. The switch covers
        // all four values, so every data row is checked.
        const QMessageBox::StandardButtons shown = user.boxes[0].buttons;
        switch (buttons) {
        case MsgButtons::Ok: QCOMPARE(shown, QMessageBox::StandardButtons(QMessageBox::Ok)); break;
        case MsgButtons::OkCancel: QCOMPARE(shown, QMessageBox::Ok | QMessageBox::Cancel); break;
        case MsgButtons::YesNo: QCOMPARE(shown, QMessageBox::Yes | QMessageBox::No); break;
        case MsgButtons::YesNoCancel: QCOMPARE(shown, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
        }
    }

    // A non-empty title is shown as given, unlike the empty one above, which becomes
    // programTitle(). MsgIcon::Stop appears as QMessageBox::Critical.
    void aBoxShowsItsOwnTitleAndIcon()
    {
        ModalAnswers user;
        user.pressOnBox(Qt::Key_Return);
        seam.messageBox({QStringLiteral("File Error"), QStringLiteral("Error!"), MsgButtons::Ok, MsgIcon::Stop});
        QCOMPARE(user.boxes.size(), 1);
        QCOMPARE(user.boxes[0].title, QStringLiteral("File Error"));
        QCOMPARE(user.boxes[0].icon, QMessageBox::Critical);
    }

    // filterIndex counts the description|pattern pairs from 1. Index 2 selects "*.bmp", so Save
    // with "smile" yields "smile.bmp". An extension the user typed is kept whatever the filter.
    void fileDialogReturnsTheTypedName_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("expected");  // empty: cancelled
        // The modes travel through the table as ints. Only MsgButtons, MsgResult and Answer are
        // declared as metatypes here.
        const int open = int(FileDialogCall::Mode::Open), save = int(FileDialogCall::Mode::Save);
        QTest::newRow("open an existing file") << open << "a.ico" << 1 << "a.ico";
        QTest::newRow("save with the icon filter adds .ico") << save << "smile" << 1 << "smile.ico";
        QTest::newRow("save with the bitmap filter adds .bmp") << save << "smile" << 2 << "smile.bmp";
        QTest::newRow("save keeps a typed extension") << save << "smile.gif" << 1 << "smile.gif";
        QTest::newRow("Escape cancels") << open << "" << 1 << "";
    }
    void fileDialogReturnsTheTypedName()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(int, filterIndex);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // a.ico exists so that the Open row has a real file to choose.
        touchNative(QFile::encodeName(dir.filePath(QStringLiteral("a.ico"))));
        ModalAnswers user;
        // An empty typed name stands for Escape. An empty expected value then means the seam
        // returns no name.
        if (typed.isEmpty())
            user.then([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        else
            user.then(typeName(typed));
        FileDialogCall call;
        call.mode = FileDialogCall::Mode(mode);
        call.title = QStringLiteral("Save Image");
        // The filter alternates a description and its pattern, separated by "|".
        call.filter = QStringLiteral("Icon files (*.ico)|*.ico|Windows Bitmaps (*.bmp)|*.bmp");
        call.filterIndex = filterIndex;
        // Opening in the temporary folder makes a bare typed name resolve there, which is why the
        // result is compared with dir.filePath(expected).
        call.initialDir = dir.path();
        const std::optional<QString> got = seam.fileDialog(call);
        QCOMPARE(user.unexpected, 0);
        QVERIFY(user.done());
        if (expected.isEmpty()) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            QCOMPARE(*got, dir.filePath(expected));
        }
    }

    // Qt's file dialog hands a name back with a byte that is not UTF-8 turned into U+FFFD. The
    // seam gives back the file the user chose; where two files read the same, neither.
    void fileDialogNeverReturnsAnotherFile_data()
    {
        QTest::addColumn<bool>("twin");
        QTest::newRow("one name with byte FF") << false;
        QTest::newRow("byte FF beside a real U+FFFD") << true;
    }
    void fileDialogNeverReturnsAnotherFile()
    {
        QFETCH(bool, twin);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        // The name is built from raw bytes, so the FF byte reaches the disk as it is.
        touchNative(folder + "/bad\xFF.txt");
        if (twin)
            touchNative(folder + "/bad\xEF\xBF\xBD.txt");
        ModalAnswers user;
        user.then(typeName(QStringLiteral("bad\uFFFD.txt")));
        if (twin)
            user.pressOnBox(Qt::Key_Return);
        FileDialogCall call;
        call.title = QStringLiteral("File Maintenance");
        call.mustExist = false;
        call.initialDir = dir.path();
        const std::optional<QString> got = seam.fileDialog(call);
        QCOMPARE(user.unexpected, 0);
        QVERIFY(user.done());
        if (twin) {
            QVERIFY(!got);
            QCOMPARE(user.boxes.size(), 1);  // the refusal, after the dialog
            QVERIFY(user.boxes[0].text.contains(QStringLiteral("cannot be told apart")));
            QCOMPARE(user.boxes[0].icon, QMessageBox::Warning);
        } else {
            QVERIFY(got);
            // Comparing raw bytes shows the FF byte was restored. The other spelling of the name
            // was not passed through.
            QCOMPARE(nativeName(*got), folder + "/bad\xFF.txt");
        }
    }

    void recoveringNamesLooksOnlyWhereQtLostBytes()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        QVERIFY(::mkdir((folder + "/d\xFE").constData(), 0700) == 0);
        touchNative(folder + "/d\xFE/x\xFF.txt");
        const QString decoded = dir.path() + QStringLiteral("/d\uFFFD/x\uFFFD.txt");
        // value() throws if recovery yields no path, which fails the test.
        QCOMPARE(nativeName(recoverNativePath(decoded).value()), folder + "/d\xFE/x\xFF.txt");
        // A name about to be made stays as typed; a name without U+FFFD is never looked up.
        const QString fresh = dir.path() + QStringLiteral("/d\uFFFD/new\uFFFD.txt");
        QCOMPARE(nativeName(recoverNativePath(fresh).value()), folder + "/d\xFE/new\xEF\xBF\xBD.txt");
        // A path without U+FFFD comes back unchanged even though nothing exists there.
        QCOMPARE(recoverNativePath(QStringLiteral("/no/such/a.txt")).value(), QStringLiteral("/no/such/a.txt"));
    }

    void colourAndFolderDialogsReturnWhatWasAccepted()
    {
        ModalAnswers user;
        // Return accepts the colour dialog unchanged, so the result must equal the colour it
        // opened with. No message box may appear along the way.
        user.then([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
        const std::optional<QColor> colour = seam.colorDialog(QColor(0, 128, 128), QStringLiteral("Mask Colour"));
        QVERIFY(colour);
        QCOMPARE(*colour, QColor(0, 128, 128));
        QCOMPARE(user.boxes.size(), 0);

        QTemporaryDir dir;
        // The same user object queues further steps. Escape here makes folderDialog return no
        // folder.
        user.then([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QVERIFY(!seam.folderDialog(QStringLiteral("Extract To"), dir.path()));
        // Mnemonic ampersands are stripped before the label is compared. Clicking Choose accepts
        // the folder the dialog opened in.
        user.then([](QWidget* w) {
            // "Choose" with the mouse, the folder being the one the dialog opened in.
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text().remove(u'&') == QLatin1String("Choose"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        const std::optional<QString> folder = seam.folderDialog(QStringLiteral("Extract To"), dir.path());
        QCOMPARE(user.unexpected, 0);
        QVERIFY(folder);
        QCOMPARE(*folder, dir.path());
    }
};

QTEST_MAIN(TestDialogSeam)
#include "tst_dialogseam.moc"
