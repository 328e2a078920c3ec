// `fernscope [FILE | FOLDER]`: the arguments read, the start in a folder or on a file, and
// the program's answers to help, version and bad arguments without a window.

#include "commandline.h"
#include "fixtures.h"
#include "imagebox.h"
#include "mainwindowsession.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

using namespace fern;
using namespace fern::test;
using Action = CommandLine::Action;

class TestCommandLine : public QObject, protected MainWindowSession {
    Q_OBJECT
private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void argumentsAreRead_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("folder");  // relative to the test folder; "-" for none
        QTest::addColumn<QString>("file");
        QTest::newRow("nothing") << QStringList{} << int(Action::Start) << "-" << "";
        QTest::newRow("folder") << QStringList{"sub"} << int(Action::Start) << "sub" << "";
        QTest::newRow("file") << QStringList{"sub/pic.bmp"} << int(Action::Start) << "sub" << "pic.bmp";
        QTest::newRow("file after --") << QStringList{"--", "-dash.bmp"} << int(Action::Start) << "" << "-dash.bmp";
        QTest::newRow("help") << QStringList{"--help"} << int(Action::Help) << "-" << "";
        QTest::newRow("short help") << QStringList{"-h", "sub"} << int(Action::Help) << "-" << "";
        QTest::newRow("version") << QStringList{"--version"} << int(Action::Version) << "-" << "";
        QTest::newRow("unknown option") << QStringList{"--fullscreen"} << int(Action::Fail) << "-" << "";
        QTest::newRow("missing path") << QStringList{"nowhere.bmp"} << int(Action::Fail) << "-" << "";
        QTest::newRow("empty path") << QStringList{""} << int(Action::Fail) << "-" << "";
        QTest::newRow("two paths") << QStringList{"sub", "sub/pic.bmp"} << int(Action::Fail) << "-" << "";
    }
    void argumentsAreRead()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QDir(env->folder()).mkpath("sub");
        env->touch("sub/pic.bmp", makeBmp(patternImage(8, 8), 24));
        env->touch("-dash.bmp", makeBmp(patternImage(8, 8), 24));
        const CommandLine c = parseCommandLine(args);
        QCOMPARE(int(c.action), action);
        QCOMPARE(c.exitCode(), action == int(Action::Fail) ? 2 : 0);
        if (folder != "-")
            QCOMPARE(c.folder, folder.isEmpty() ? env->folder() : env->path(folder));
        else
            QVERIFY(c.folder.isEmpty());
        QCOMPARE(c.file, file);
        if (action == int(Action::Fail)) {
            QVERIFY(c.text.startsWith("fernscope: "));
            QVERIFY(c.text.endsWith("Try 'fernscope --help' for more information.\n"));
        }
    }

    void failuresNameTheirCause()
    {
        QCOMPARE(parseCommandLine({"--fullscreen"}).text.section('\n', 0, 0),
                 QStringLiteral("fernscope: unknown option '--fullscreen'"));
        QCOMPARE(parseCommandLine({"nowhere.bmp"}).text.section('\n', 0, 0),
                 QStringLiteral("fernscope: no such file or folder: 'nowhere.bmp'"));
        QVERIFY(parseCommandLine({"--help"}).text.startsWith("Usage: fernscope [FILE | FOLDER]\n"));
        QCOMPARE(parseCommandLine({"--version"}).text, QStringLiteral("fernscope " FERNSCOPE_TEST_VERSION "\n"));
    }

    void startsInTheFolderGiven()
    {
        QDir(env->folder()).mkpath("album");
        env->touch("album/one.bmp", makeBmp(patternImage(8, 8), 24));
        form = showMainWindowAt(env->path("album"), QString());
        QVERIFY(form);
        QCOMPARE(form->file1->path(), env->path("album"));
    }

    void startsOnTheFileGivenWithItPreviewed()
    {
        QDir(env->folder()).mkpath("album");
        env->touch("album/a.bmp", makeBmp(patternImage(8, 8), 24));
        env->touch("album/b.bmp", makeBmp(patternImage(64, 32), 24));
        env->touch("album/c.bmp", makeBmp(patternImage(8, 8), 24));
        form = showMainWindowAt(env->path("album"), QStringLiteral("b.bmp"));
        QVERIFY(form);
        QCOMPARE(form->file1->path(), env->path("album"));
        QCOMPARE(form->file1->fileName(), QStringLiteral("b.bmp"));
        QCOMPARE(panel("fname1"), QStringLiteral("b.bmp"));
        QCOMPARE(panel("ptype"), QStringLiteral("BitMap"));
        QCOMPARE(form->openpic->picture()->himetric(), QSize(1693, 847));
    }

    // A file far down a long folder is scrolled into view, also after the window is laid out.
    void theFileGivenIsScrolledIntoView()
    {
        QDir(env->folder()).mkpath("long");
        for (int i = 100; i < 400; ++i)
            env->touch(QStringLiteral("long/f%1.txt").arg(i), "x");
        form = showMainWindowAt(env->path("long"), QStringLiteral("f350.txt"));
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->file1->fileName(), QStringLiteral("f350.txt"));
        auto inView = [this] {
            const QRect row = form->file1->visualRect(form->file1->currentIndex());
            return form->file1->viewport()->rect().contains(row);
        };
        QVERIFY(inView());
        // A window manager frames the window after it is shown, and the layout that follows
        // makes the list shorter: the file stays in view.
        for (int cut : {40, 80}) {
            form->file1->resize(form->file1->width(), form->file1->height() - cut);
            QVERIFY2(inView(), qPrintable(QStringLiteral("out of view with the list %1 px shorter").arg(cut)));
        }
    }

    void everyWindowHasTheProgramsIcon()
    {
        start();
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        QVERIFY(!QGuiApplication::windowIcon().pixmap(32, 32).isNull());
        QCOMPARE(form->windowIcon().cacheKey(), QGuiApplication::windowIcon().cacheKey());
    }

    void programAnswersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: fernscope [FILE | FOLDER]" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "fernscope " FERNSCOPE_TEST_VERSION << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << "fernscope: unknown option '--bogus'";
        QTest::newRow("missing path") << QStringList{"/no/such/place.png"} << 2 << ""
                                      << "fernscope: no such file or folder: '/no/such/place.png'";
        QTest::newRow("bad argument after a Qt option")
            << QStringList{"-platform", "offscreen", "--bogus"} << 2 << "" << "fernscope: unknown option '--bogus'";
    }
    void programAnswersWithoutAWindow()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // No display at all: the answer must not need one.
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.remove("DISPLAY");
        pe.remove("WAYLAND_DISPLAY");
        if (!args.contains("-platform"))
            pe.insert("QT_QPA_PLATFORM", "xcb");
        QProcess p;
        p.setProcessEnvironment(pe);
        p.start(QStringLiteral(FERNSCOPE_BIN), args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(stdoutText.section('\n', 0, 0), out);
        // Qt may add its own notes on stderr once the application is made.
        if (err.isEmpty())
            QCOMPARE(stderrText, QString());
        else
            QVERIFY2(stderrText.split(u'\n').contains(err), qPrintable(stderrText));
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
