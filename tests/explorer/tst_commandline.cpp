// SPDX-License-Identifier: GPL-3.0-or-later
// `fernscope [FILE | FOLDER]`: the arguments read, the start in a folder or on a file, and
// the program's answers to help, version and bad arguments without a window.

#include "commandline.h"
#include "fileuris.h"
#include "fixtures.h"
#include "nativenames.h"
#include "nativetree.h"
#include "imagebox.h"
#include "mainwindowsession.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;
using Action = CommandLine::Action;

namespace {
// Removes what a test made under names the test folder's own removal cannot spell.
struct RemovedAfterwards {
    // Paths are kept as raw native bytes, not QString, so names that are not valid UTF-8 reach
    // removeTree exactly as they were made.
    QByteArrayList paths;
    // Runs however the test function ends, including the early return of a failed QVERIFY or
    // QCOMPARE, so the files go even when a check fails.
    ~RemovedAfterwards()
    {
        for (const QByteArray& p : paths)
            removeTree(p);
    }
};
}  // namespace

// QtTest runs the private slots in order; init and cleanup wrap every test function and every data
// row, so each row gets a fresh session from MainWindowSession.
class TestCommandLine : public QObject, protected MainWindowSession {
    Q_OBJECT
private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    // In the folder column an empty string means the test folder itself, which is where the bare
    // '-dash.bmp' lies; the file column holds only the bare name, never a path.
    void argumentsAreRead_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("folder");  // relative to the test folder; "-" for none
        QTest::addColumn<QString>("file");
        // With no argument the action is still Start, but neither folder nor file is filled in.
        QTest::newRow("nothing") << QStringList{} << int(Action::Start) << "-" << "";
        QTest::newRow("folder") << QStringList{"sub"} << int(Action::Start) << "sub" << "";
        // A file argument is split into its parent folder and its bare name.
        QTest::newRow("file") << QStringList{"sub/pic.bmp"} << int(Action::Start) << "sub" << "pic.bmp";
        // After "--" nothing more is read as an option, so "-dash.bmp" is taken as a path; it sits
        // at the top of the test folder, hence the empty folder cell.
        QTest::newRow("file after --") << QStringList{"--", "-dash.bmp"} << int(Action::Start) << "" << "-dash.bmp";
        QTest::newRow("help") << QStringList{"--help"} << int(Action::Help) << "-" << "";
        // Help wins even when a valid path follows it, and the path is then not recorded.
        QTest::newRow("short help") << QStringList{"-h", "sub"} << int(Action::Help) << "-" << "";
        QTest::newRow("version") << QStringList{"--version"} << int(Action::Version) << "-" << "";
        QTest::newRow("unknown option") << QStringList{"--fullscreen"} << int(Action::Fail) << "-" << "";
        // The path is checked on disk: a name that does not exist fails instead of starting.
        QTest::newRow("missing path") << QStringList{"nowhere.bmp"} << int(Action::Fail) << "-" << "";
        QTest::newRow("empty path") << QStringList{""} << int(Action::Fail) << "-" << "";
        // At most one path is taken; a second one fails even though both exist.
        QTest::newRow("two paths") << QStringList{"sub", "sub/pic.bmp"} << int(Action::Fail) << "-" << "";
    }
    void argumentsAreRead()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        // The files must exist before parsing, since parseCommandLine checks each path on disk.
        QDir(env->folder()).mkpath("sub");
        env->touch("sub/pic.bmp", makeBmp(patternImage(8, 8), 24));
        env->touch("-dash.bmp", makeBmp(patternImage(8, 8), 24));
        const CommandLine c = parseCommandLine(args);
        QCOMPARE(int(c.action), action);
        // Fail exits with 2; Help, Version and Start all exit with 0.
        QCOMPARE(c.exitCode(), action == int(Action::Fail) ? 2 : 0);
        // The parsed folder is expected to be an absolute path under the test folder even though
        // the arguments are relative.
        if (folder != "-")
            QCOMPARE(c.folder, folder.isEmpty() ? env->folder() : env->path(folder));
        else
            QVERIFY(c.folder.isEmpty());
        QCOMPARE(c.file, file);
        // Every failure text begins with the program's name and ends with the hint line, whatever
        // the cause.
        if (action == int(Action::Fail)) {
            QVERIFY(c.text.startsWith("fernscope: "));
            QVERIFY(c.text.endsWith("Try 'fernscope --help' for more information.\n"));
        }
    }

    void failuresNameTheirCause()
    {
        // Only the first line is compared, because the help hint follows on the next.
        QCOMPARE(parseCommandLine({"--fullscreen"}).text.section('\n', 0, 0),
                 QStringLiteral("fernscope: unknown option '--fullscreen'"));
        QCOMPARE(parseCommandLine({"nowhere.bmp"}).text.section('\n', 0, 0),
                 QStringLiteral("fernscope: no such file or folder: 'nowhere.bmp'"));
        QVERIFY(parseCommandLine({"--help"}).text.startsWith("Usage: fernscope [FILE | FOLDER]\n"));
        // FERNSCOPE_TEST_VERSION is joined to the literal before it by string-literal
        // concatenation, so the whole answer is one line ending in a newline.
        QCOMPARE(parseCommandLine({"--version"}).text, QStringLiteral("fernscope " FERNSCOPE_TEST_VERSION "\n"));
    }

    void startsInTheFolderGiven()
    {
        QDir(env->folder()).mkpath("album");
        env->touch("album/one.bmp", makeBmp(patternImage(8, 8), 24));
        // An empty file name opens the folder with nothing chosen in it.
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
        // The file is given as a bare name relative to the folder, as parseCommandLine hands it
        // over.
        form = showMainWindowAt(env->path("album"), QStringLiteral("b.bmp"));
        QVERIFY(form);
        QCOMPARE(form->file1->path(), env->path("album"));
        QCOMPARE(form->file1->fileName(), QStringLiteral("b.bmp"));
        QCOMPARE(panel("fname1"), QStringLiteral("b.bmp"));
        QCOMPARE(panel("ptype"), QStringLiteral("BitMap"));
        // Only b.bmp is 64 by 32; its neighbours are 8 by 8, so this size, twice as wide as high,
        // shows that the named file and not a neighbour was previewed.
        QCOMPARE(form->openpic->picture()->himetric(), QSize(1693, 847));
    }

    void dropsLandAsTheArgumentDoes_data()
    {
        // Rows hold raw bytes so that a name with the byte 0xFF, which is not valid UTF-8, can be
        // dropped and checked exactly.
        QTest::addColumn<QByteArray>("dropped");  // under the test's folder
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("folder") << QByteArray("album") << QByteArray("album") << QByteArray();
        QTest::newRow("file") << QByteArray("album/b.bmp") << QByteArray("album") << QByteArray("b.bmp");
        QTest::newRow("name that is not utf-8") << QByteArray("album/b\xff.bmp") << QByteArray("album")
                                                << QByteArray("b\xff.bmp");
    }
    void dropsLandAsTheArgumentDoes()
    {
        QFETCH(QByteArray, dropped);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, file);
        const QByteArray root = nativeName(env->folder());
        // mkdir returns 0 only if it made the folder, so a leftover album from another run fails
        // here.
        QCOMPARE(::mkdir((root + "/album").constData(), 0755), 0);
        // Registered right after mkdir, so album and everything written into it below are removed
        // even if a later check fails.
        const RemovedAfterwards album{{root + "/album"}};
        // Two names Qt would show alike: the drop must reach the one it names.
        for (const QByteArray& name : {QByteArray("a.bmp"), QByteArray("b.bmp"), QByteArray("b\xff.bmp"),
                                       QByteArray("b\xef\xbf\xbd.bmp")}) {
            // b.bmp is drawn 64 by 32 and every other name 8 by 4, so the preview's size tells
            // which file was opened.
            const int size = name == "b.bmp" ? 64 : 8;
            const QByteArray bytes = makeBmp(patternImage(size, size / 2), 24);
            const QByteArray path = root + "/album/" + name;
            // fopen takes the bytes as they are, so the name on disk is exactly the one in the
            // list, including the 0xFF byte.
            FILE* out = std::fopen(path.constData(), "wb");
            QVERIFY(out);
            // A short write would leave a damaged bitmap that previews as text, so the byte count
            // is checked.
            QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out), size_t(bytes.size()));
            std::fclose(out);
        }
        start();
        // The window must start in the test folder, so any change of folder below comes from the
        // drop.
        QCOMPARE(form->file1->path(), env->folder());

        QMimeData data;
        // The path goes through QString and a file URI, as a real drop would; the window must turn
        // it back into the same bytes.
        data.setData(QStringLiteral("text/uri-list"), fileUriList({fromNativeName(root + '/' + dropped)}));
        // The enter event has to be accepted first, as in a real drag, or the window would not
        // receive the drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &drop);
        QVERIFY(drop.isAccepted());

        // Compared as native bytes, so a name holding 0xFF and one holding the replacement
        // character U+FFFD cannot pass for each other.
        QCOMPARE(nativeName(form->file1->path()), root + '/' + folder);
        QCOMPARE(nativeName(form->file1->fileName()), file);
        if (!file.isEmpty()) {
            QCOMPARE(panel("ptype"), QStringLiteral("BitMap"));
            // 1693 by 847 and 212 by 106 both keep the pictures' 2 to 1 shape, and the first is
            // about eight times the second, as 64 is eight times 8.
            const QSize himetric = file == "b.bmp" ? QSize(1693, 847) : QSize(212, 106);
            QCOMPARE(form->openpic->picture()->himetric(), himetric);
        }
    }

    void dropsOfNoLocalFileAreRefused()
    {
        start();
        const QString before = form->file1->path();
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), "http://example.org/a.png\r\n");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared before sending, so a true result afterwards could come only from the window
        // accepting an http link.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(form, &enter);
        QVERIFY(!enter.isAccepted());
        // A refused drag must leave the shown folder as it was.
        QCOMPARE(form->file1->path(), before);
    }

    void dragsFromTheListCarryTheExactBytes()
    {
        const QByteArray root = nativeName(env->folder());
        RemovedAfterwards made;
        // One name with the byte 0xFF, one with the UTF-8 replacement character and one with a
        // space; only the first and last are dragged.
        for (const QByteArray& name : {QByteArray("bad\xff.txt"), QByteArray("bad\xef\xbf\xbd.txt"), QByteArray("c d.txt")}) {
            made.paths << root + '/' + name;
            FILE* out = std::fopen((root + '/' + name).constData(), "wb");
            QVERIFY(out);
            std::fclose(out);
        }
        start();
        QModelIndexList rows;
        QByteArrayList expected;
        // The rows are looked up through the list itself, so the drag is built from the entries
        // the model really shows.
        for (int i = 0; i < form->file1->listCount(); ++i) {
            const QByteArray name = nativeName(form->file1->entry(i));
            if (name == "bad\xff.txt" || name == "c d.txt") {
                rows << form->file1->model()->index(i, 0);
                // Worked case: "c d.txt" becomes "c%20d.txt" and "bad\xff.txt" becomes
                // "bad%FF.txt"; the root keeps its slashes, and each URI ends in CRLF as
                // text/uri-list requires.
                expected << "file://" + root.toPercentEncoding("/") + '/' + name.toPercentEncoding() + "\r\n";
            }
        }
        // Both names must be listed, or the drag would test fewer entries than it means to.
        QCOMPARE(rows.size(), 2);
        QVERIFY(form->file1->model()->flags(rows[0]) & Qt::ItemIsDragEnabled);
        // mimeData hands back a new object that the caller owns; unique_ptr deletes it when the
        // test ends.
        std::unique_ptr<QMimeData> data(form->file1->model()->mimeData(rows));
        QVERIFY(data);
        // Rows and expected URIs are collected in the same loop, so their order matches.
        QCOMPARE(data->data(QStringLiteral("text/uri-list")), expected.join());
        // What a receiving program reads back names the very file on disk.
        const QStringList back = pathsOfUriList(data->data(QStringLiteral("text/uri-list")));
        QCOMPARE(back.size(), 2);
        // access with F_OK succeeds only if the decoded bytes name a file that exists, which the
        // replacement-character look-alike would not give for the 0xFF name.
        for (const QString& path : back)
            QVERIFY2(::access(nativeName(path).constData(), F_OK) == 0, nativeName(path).constData());
    }

    // A file far down a long folder is scrolled into view, also after the window is laid out.
    void theFileGivenIsScrolledIntoView()
    {
        // Three-digit numbers 100 to 399 make alphabetical order equal numeric order, so f350.txt
        // is the 251st of 300 entries, far below the first screenful.
        QDir(env->folder()).mkpath("long");
        for (int i = 100; i < 400; ++i)
            env->touch(QStringLiteral("long/f%1.txt").arg(i), "x");
        form = showMainWindowAt(env->path("long"), QStringLiteral("f350.txt"));
        QVERIFY(form);
        // Row rectangles and the viewport mean something only once the window has really been
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->file1->fileName(), QStringLiteral("f350.txt"));
        // The row counts as in view only if its whole rectangle lies inside the viewport, not just
        // part of it.
        auto inView = [this] {
            const QRect row = form->file1->visualRect(form->file1->currentIndex());
            return form->file1->viewport()->rect().contains(row);
        };
        QVERIFY(inView());
        // A window manager frames the window after it is shown, and the layout that follows
        // makes the list shorter: the file stays in view.
        for (int cut : {40, 80}) {
            form->file1->resize(form->file1->width(), form->file1->height() - cut);
            // The view must keep the current row visible after each shrink without any new
            // selection being made.
            QVERIFY2(inView(), qPrintable(QStringLiteral("out of view with the list %1 px shorter").arg(cut)));
        }
    }

    void everyWindowHasTheProgramsIcon()
    {
        start();
        // The icon is set on the application, not just on one window, so every window made later
        // inherits it.
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        // A non-null icon could still have no image; asking for a 32 pixel pixmap proves it can be
        // drawn.
        QVERIFY(!QGuiApplication::windowIcon().pixmap(32, 32).isNull());
        // An equal cache key means the window carries the application's very icon, not a copy
        // built elsewhere.
        QCOMPARE(form->windowIcon().cacheKey(), QGuiApplication::windowIcon().cacheKey());
    }

    void programAnswersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Only the first line of stdout is compared, so the help answer is checked by its usage
        // line alone.
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: fernscope [FILE | FOLDER]" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "fernscope " FERNSCOPE_TEST_VERSION << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << "fernscope: unknown option '--bogus'";
        QTest::newRow("missing path") << QStringList{"/no/such/place.png"} << 2 << ""
                                      << "fernscope: no such file or folder: '/no/such/place.png'";
        // Qt's own -platform option is taken out before the program reads its arguments, and the
        // bad argument after it is still reported.
        QTest::newRow("bad argument after a Qt option")
            << QStringList{"-platform", "offscreen", "--bogus"} << 2 << "" << "fernscope: unknown option '--bogus'";
    }
    // The real binary runs in a separate process, so the exit code and both output streams are the
    // program's own.
    void programAnswersWithoutAWindow()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // No display at all: the answer must not need one.
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        // With both display variables gone and xcb forced, any attempt to open a window would
        // fail, so a pass shows these answers come without one.
        pe.remove("DISPLAY");
        pe.remove("WAYLAND_DISPLAY");
        // A row that chooses its own platform keeps it, so xcb is forced only when none is given.
        if (!args.contains("-platform"))
            pe.insert("QT_QPA_PLATFORM", "xcb");
        QProcess p;
        p.setProcessEnvironment(pe);
        p.start(QStringLiteral(FERNSCOPE_BIN), args);
        // A false result means the program hung for 30 seconds, which is what it would do if it
        // waited for a display.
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

// QTEST_MAIN builds the application object before running the slots, so widgets can be made inside
// the tests.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
