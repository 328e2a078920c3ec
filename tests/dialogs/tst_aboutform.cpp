// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutform.h"
#include "dialogsession.h"
#include "richtextbox.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>

using namespace fern;
using namespace fern::test;

// Every test starts a fresh dialog session with no readme at the path AboutForm loads from, so the
// missing-file case is the default and a test that wants text copies the shipped readme in itself.
class TestAboutForm : public QObject, protected DialogSession {
    Q_OBJECT

    QString readme() const { return AboutForm::readmePath(); }

private slots:
    void init()
    {
        beginDialogSession();
        // QFile::copy does not overwrite an existing file, so removing any leftover readme here
        // also lets the tests' copies succeed.
        QFile::remove(readme());
    }
    void cleanup()
    {
        endDialogSession();
        // Removed again after the session ends, so a readme copied in by this test does not reach
        // the next one.
        QFile::remove(readme());
    }

    void showsTheShippedReadmeAndDisablesTheMainWindow()
    {
        QVERIFY(QFile::copy(QStringLiteral(FERN_SHIPPED_README), readme()));
        start();
        act("about")->trigger();
        auto* about = dialog<AboutForm>("AboutForm");
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About Fernscope"));
        // No message box was recorded, which is how the test knows the readme loaded without
        // error.
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(about->RichTextBox1->showsRtf());
        QVERIFY(about->RichTextBox1->text().startsWith(QStringLiteral("Fernscope v2.1a\n")));
        QVERIFY(about->RichTextBox1->text().contains(QStringLiteral("Tools > File")));
        // While the about box is shown the main window is disabled and the box itself stays
        // enabled.
        QVERIFY(!form->isEnabled());
        QVERIFY(about->isEnabled());
        QVERIFY(about->Command1->isDefault());

        about->Command1->click();
        // The closed dialog is deleted later, so posted deletions are flushed before the registry
        // is asked whether it still holds it.
        flushDeletes();
        QVERIFY(!dialog("AboutForm"));
        QVERIFY(form->isEnabled());
    }

    void missingReadmeSaysWhereToPutIt()
    {
        start();
        act("about")->trigger();
        QCOMPARE(dialogs->boxes.size(), 1);
        const MessageBoxCall& box = dialogs->boxes[0];
        QCOMPARE(box.title, QStringLiteral("File Not Found"));
        // The message joins its lines with "\r" and ends with the application's own folder, where
        // the readme is looked for.
        QCOMPARE(box.text, QStringLiteral("Unable to load Help/About file.\rPlease copy Readme.rtf to ") +
                               QCoreApplication::applicationDirPath());
        QCOMPARE(box.buttons, MsgButtons::Ok);
        auto* about = dialog<AboutForm>("AboutForm");
        QVERIFY(about && about->isVisible());
        QVERIFY(about->RichTextBox1->text().isEmpty());
        // Each showing loads afresh: with the file in place the second one shows it.
        about->Command1->click();
        flushDeletes();
        QVERIFY(QFile::copy(QStringLiteral(FERN_SHIPPED_README), readme()));
        act("about")->trigger();
        // Still one box in all: the second showing found the file and reported nothing.
        QCOMPARE(dialogs->boxes.size(), 1);
        QVERIFY(!dialog<AboutForm>("AboutForm")->RichTextBox1->text().isEmpty());
    }

    void readmeThatCannotBeReadIsReportedAfterTheLayout()
    {
        // A named pipe is there but is no file that can be loaded.
        QVERIFY(mkfifo(QFile::encodeName(readme()).constData(), 0600) == 0);
        start();
        act("about")->trigger();
        QCOMPARE(dialogs->boxes.size(), 1);
        // A path that exists but cannot be read is reported with number 75 as an access error, not
        // as a missing file.
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("File Error"));
        QCOMPARE(dialogs->boxes[0].text,
                 QStringLiteral("An Error has occurred.\rNumber :75\rDescription: Path/File access error"));
        auto* about = dialog<AboutForm>("AboutForm");
        QVERIFY(about && about->isVisible());
        QVERIFY(about->RichTextBox1->text().isEmpty());
        // The same size as the 1024x768 row of layoutByTheScreen, so the failed load did not skip
        // the layout.
        QCOMPARE(about->size(), QSize(512, 365));  // laid out all the same
    }

    void layoutByTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("image");
        QTest::addColumn<QRect>("text");
        QTest::addColumn<QRect>("ok");
        QTest::addColumn<int>("labelTop");
        QTest::addColumn<QRect>("window");
        // 640 x 480: 320 x 240 before the shrink; the free strip below the picture is 58
        // pixels, a fifth of which goes.
        QTest::newRow("640x480") << QSize(640, 480) << QRect(2, 2, 80, 180) << QRect(82, 2, 240, 180)
                                 << QRect(240, 194, 80, 29) << 194 << QRect(160, 120, 320, 228);
        // Half of 1024x768 is 512x384 at (256, 192); the picture takes a quarter, 128, and the
        // text the remaining 384. The strip below the picture is 384 - (2 + 288) = 94 pixels, a
        // fifth of it is 18.8, rounded to 19, so the window is 384 - 19 = 365 high.
        QTest::newRow("1024x768") << QSize(1024, 768) << QRect(2, 2, 128, 288) << QRect(130, 2, 384, 288)
                                  << QRect(384, 309, 128, 47) << 309 << QRect(256, 192, 512, 365);
    }
    void layoutByTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, image);
        QFETCH(QRect, text);
        QFETCH(QRect, ok);
        QFETCH(int, labelTop);
        QFETCH(QRect, window);
        // Set before start, so the main window and then the about box are laid out for this
        // screen.
        setScreenMetrics({screen.width(), screen.height(), 96.0});
        start();
        act("about")->trigger();
        auto* about = dialog<AboutForm>("AboutForm");
        QCOMPARE(about->Image1->geometry(), image);
        QCOMPARE(about->RichTextBox1->geometry(), text);
        QCOMPARE(about->Command1->geometry(), ok);
        // The label keeps its design size in both rows; only its top moves, level with the OK
        // button's top.
        QCOMPARE(about->Label1->geometry(), QRect(2, labelTop, 172, 34));
        // Half the screen, centred, then shortened; the window system may add a frame.
        QCOMPARE(about->frameGeometry().topLeft(), window.topLeft());
        QCOMPARE(about->size(), window.size());
        // The picture keeps the left quarter and the text area the rest, at the same height.
        QCOMPARE(about->Image1->width() + about->RichTextBox1->width(), window.width());
    }

    // The contact line fits the label's design size whole, every line of it.
    void contactLineIsWhole()
    {
        start();
        act("about")->trigger();
        auto* about = dialog<AboutForm>("AboutForm");
        QVERIFY(about);
        const QFontMetrics fm(about->Label1->font());
        const QStringList lines = about->Label1->text().split(u'\n');
        for (const QString& line : lines)
            QVERIFY2(fm.horizontalAdvance(line) <= about->Label1->width(),
                     qPrintable(QStringLiteral("\"%1\" is %2 px in a label %3 px wide")
                                    .arg(line)
                                    .arg(fm.horizontalAdvance(line))
                                    .arg(about->Label1->width())));
        // The lines' total spacing may exceed the height by one leading, since no leading follows
        // the last line.
        QVERIFY(int(lines.size()) * fm.lineSpacing() <= about->Label1->height() + fm.leading());
    }

    void escapeClosesLikeOk()
    {
        start();
        act("about")->trigger();
        // Escape sent to the dialog must delete it and re-enable the main window just as OK does.
        QTest::keyClick(dialog("AboutForm"), Qt::Key_Escape);
        flushDeletes();
        QVERIFY(!dialog("AboutForm"));
        QVERIFY(form->isEnabled());
    }

    void closingTheMainWindowUnloadsTheBox()
    {
        start();
        act("about")->trigger();
        QVERIFY(dialog("AboutForm"));
        // Closing the main window must take the about box with it once posted deletions run.
        form->close();
        flushDeletes();
        QVERIFY(!dialog("AboutForm"));
    }
};

// Creates the application and runs each private slot in turn, with init before and cleanup after
// each test.
QTEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
