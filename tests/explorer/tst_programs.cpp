// SPDX-License-Identifier: GPL-3.0-or-later
// Handing files to other programs, tested with real starts: recording programs first on PATH
// write down how they were started.

#include "fixtures.h"
#include "mainwindowsession.h"
#include "nativenames.h"
#include "nativetree.h"
#include "programrecorder.h"
#include "programrules.h"
#include "programsearch.h"
#include "settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

using Settings = QMap<QString, QString>;
// Lets a map of setting names to values sit in a QTest data column; store writes each pair before
// the window starts.
Q_DECLARE_METATYPE(Settings)

namespace {
// A window standing in for one another library builds; counts how often one was made.
class StandIn : public QWidget {
public:
    // Counts every StandIn built during the whole run, so a test compares against a value read
    // beforehand rather than against zero.
    static inline int made = 0;
    StandIn() { ++made; }
};

// Stands in for the program start: finds the program as the real start does, on a PATH that
// holds exactly the given names, and records the launch instead of running it.
class ScriptedStarter : public ProgramStarter {
public:
    // Passes itself to setProgramStarter when built and nullptr when destroyed, so it must stay in
    // scope until its launches have been checked.
    explicit ScriptedStarter(QStringList onPath) : onPath_(std::move(onPath)) { setProgramStarter(this); }
    ~ScriptedStarter() override { setProgramStarter(nullptr); }
    void start(const ProgramCall& call) override
    {
        // Copied so the lambda holds its own list by value.
        const QStringList names = onPath_;
        // The lookup plays the PATH: a name in the list resolves to /scripted/ followed by that
        // name, and any other name gives an empty array.
        launches.append(resolveLaunch(call, [names](const QByteArray& name) -> QByteArray {
            return names.contains(QString::fromUtf8(name)) ? "/scripted/" + name : QByteArray();
        }));
    }
    // One Launch per start call, in order; tests read its executable and arguments as bytes.
    QList<Launch> launches;

private:
    QStringList onPath_;
};
}  // namespace

// Drives the main window through MainWindowSession and watches real starts through a
// ProgramRecorder, which init rebuilds for each test and cleanup drops after the session ends.
class TestPrograms : public QObject, protected MainWindowSession {
    Q_OBJECT

    std::unique_ptr<ProgramRecorder> rec;

    // Each pair goes through writesetting; every test here calls it before start().
    void store(const Settings& settings)
    {
        for (auto it = settings.begin(); it != settings.end(); ++it)
            writesetting(it.key(), it.value());
    }
    // Writes the file, starts the program and clicks the file.
    void prepare(const QString& file, const QByteArray& bytes, const Settings& settings)
    {
        // Writes the file first, so the window finds it when it starts and click can select it.
        env->touch(file, bytes);
        store(settings);
        start();
        // An empty name leaves nothing selected, which the "no current file" failure row relies
        // on.
        if (!file.isEmpty())
            click(file);
    }
    // Maps a command word of the tables to the window: edit and activate trigger actions of those
    // names, menuedit triggers mnuFileedit, dblclk emits the file list's double-click signal,
    // tool:N triggers the Tools menu entry at index N, and any other word fails the test.
    void run(const QString& command)
    {
        if (command == u"edit" || command == u"activate")
            act(command)->trigger();
        else if (command == u"menuedit")
            act(QStringLiteral("mnuFileedit"))->trigger();
        else if (command == u"dblclk")
            emit form->file1->entryDoubleClicked();
        else if (command.startsWith(u"tool:"))
            form->mnuToolsTool[size_t(command.mid(5).toInt())]->trigger();
        else
            QFAIL(qPrintable("unknown command " + command));
    }
    // A started program reports its working folder first, and the check compares it with the file
    // folder in canonical form, with links resolved.
    QString canonicalFolder() const { return QFileInfo(env->folder()).canonicalFilePath(); }
    // Tables write {path} where the full path of the file goes; each one becomes env->path(file),
    // so the rows don't depend on where the temporary folder is.
    QStringList expanded(QStringList args, const QString& file) const
    {
        for (QString& a : args)
            a.replace(QStringLiteral("{path}"), env->path(file));
        return args;
    }

private slots:
    // The recorder provides these names as programs; xdg-open is among them, so the fallback rows
    // of launch find the desktop opener.
    void init()
    {
        beginSession();
        rec = std::make_unique<ProgramRecorder>();
        for (const char* name : {"myview", "tool1", "tool2", "tool4", "hexed", "iconed", "xdg-open"})
            rec->add(QString::fromLatin1(name));
    }
    void cleanup()
    {
        endSession();
        rec.reset();
    }

    // An entry that starts with 1/ passes the bare file name, and one without it passes the full
    // path; leading blanks are skipped, a quoted program keeps its inner blank, and the entry's
    // own options come before the file; an entry holding no program gives no call.
    void callRules_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("bare name") << "1/myview -s" << "myview" << QStringList{"-s", "Sun.bmp"};
        QTest::newRow("full path") << "myview -s" << "myview" << QStringList{"-s", "/pics/Sun.bmp"};
        QTest::newRow("leading blanks") << "   1/iconed" << "iconed" << QStringList{"Sun.bmp"};
        QTest::newRow("quoted program path") << "'/opt/my tools/view' --x" << "/opt/my tools/view"
                                             << QStringList{"--x", "/pics/Sun.bmp"};
        QTest::newRow("1/ only") << "1/" << "" << QStringList{};
        QTest::newRow("blanks only") << "   " << "" << QStringList{};
    }
    void callRules()
    {
        QFETCH(QString, entry);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // Every row uses the file /pics/Sun.bmp in the folder /pics.
        auto call = programCallFor(entry, QStringLiteral("/pics/Sun.bmp"), QStringLiteral("/pics"));
        // An empty expected program marks a row where programCallFor must give an empty result.
        QCOMPARE(bool(call), !program.isEmpty());
        if (call) {
            QCOMPARE(call->program, program);
            QCOMPARE(call->arguments, arguments);
            // The working directory is the file's folder in every row that gives a call.
            QCOMPARE(call->workingDirectory, QStringLiteral("/pics"));
        }
    }

    // Five semicolon-separated extension lists; the expected result is the 1-based number of the
    // highest list holding the key, or 0 when none does. For example, gif;jpg in list 2 and jpg in
    // list 4 give 4 for x.jpg, and the key of photo.jpeg is peg, so list 2 (peg) wins over list 1
    // (jpg).
    void toolRules_data()
    {
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tool");
        QTest::newRow("highest wins") << QStringList{"", "gif;jpg", "", "jpg", ""} << "x.jpg" << 4;
        QTest::newRow("first alone") << QStringList{"bmp", "", "", "", ""} << "a.bmp" << 1;
        QTest::newRow("capitals") << QStringList{"GIF", "", "", "", ""} << "y.gif" << 0;
        QTest::newRow("dotted") << QStringList{".gif", "", "", "", ""} << "y.gif" << 0;
        QTest::newRow("jpeg is peg") << QStringList{"jpg", "peg", "", "", ""} << "photo.jpeg" << 2;
        QTest::newRow("middle of a list") << QStringList{"", "", "bmp;gif;ico", "", ""} << "z.gif" << 3;
        QTest::newRow("no lists") << QStringList{"", "", "", "", ""} << "z.gif" << 0;
    }
    void toolRules()
    {
        QFETCH(QStringList, lists);
        QFETCH(QString, name);
        QFETCH(int, tool);
        // matchingTool takes a fixed array of five, so the column's list is copied into one.
        std::array<QString, 5> a;
        for (int i = 0; i < 5; ++i)
            a[size_t(i)] = lists[i];
        QCOMPARE(matchingTool(a, extensionKey(name)), tool);
    }

    // Each launcher, started for real.
    void launch_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // A real 4 by 4 bitmap and a 32 by 32 icon, so those rows are read as pictures; the other
        // rows need only some bytes.
        const QByteArray bmp = makeBmp(solidImage(4, 4, 0xFF0000), 24);
        const QByteArray ico = makeIco({icoImage(solidImage(32, 32, 0x00FF00), 24)});
        const QByteArray text = "plain text";
        // Shortens QTest::newRow for the long rows below.
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("1/ rule passes the bare name") << "Sun.bmp" << bmp << Settings{{"peditor", "1/myview -s"}} << "edit"
                                            << "myview" << QStringList{"-s", "Sun.bmp"};
        row("no prefix passes the full path") << "Sun.bmp" << bmp << Settings{{"peditor", "myview -s"}} << "menuedit"
                                              << "myview" << QStringList{"-s", "{path}"};
        // Both adv2 and adv4 list jpg, and the higher number, adv4, is started.
        row("highest matching tool wins") << "x.jpg" << text
                                          << Settings{{"adv2ext", "gif;jpg"}, {"adv2", "tool2"}, {"adv4ext", "jpg"},
                                                      {"adv4", "tool4"}}
                                          << "activate" << "tool4" << QStringList{"{path}"};
        row("capital list never matches") << "y.gif" << text
                                          << Settings{{"adv1ext", "GIF"}, {"adv1", "tool1"}, {"heditor", "hexed"}}
                                          << "activate" << "hexed" << QStringList{"{path}"};
        row("dotted list never matches") << "y.gif" << text
                                         << Settings{{"adv1ext", ".gif"}, {"adv1", "tool1"}, {"heditor", "hexed"}}
                                         << "activate" << "hexed" << QStringList{"{path}"};
        // The key peg matches list 1, and its 1/ entry passes photo.jpeg bare.
        row("jpeg file gives the key peg") << "photo.jpeg" << text << Settings{{"adv1ext", "peg"}, {"adv1", "1/tool1"}}
                                           << "activate" << "tool1" << QStringList{"photo.jpeg"};
        // With runexecs unset, an exe is data: activate, a double-click with dblclk 1 and edit all
        // hand it to heditor.
        row("exe, runexecs 0, activate") << "prog.exe" << text << Settings{{"heditor", "hexed"}} << "activate"
                                         << "hexed" << QStringList{"{path}"};
        row("exe, runexecs 0, double-click Execute") << "prog.exe" << text
                                                     << Settings{{"heditor", "hexed"}, {"dblclk", "1"}} << "dblclk"
                                                     << "hexed" << QStringList{"{path}"};
        row("exe, runexecs 0, edit") << "prog.exe" << text << Settings{{"heditor", "hexed"}} << "edit" << "hexed"
                                     << QStringList{"{path}"};
        // With runexecs 1 the file itself runs, with no arguments; empty bytes in these rows make
        // launch install the file as a recording program.
        row("exe, runexecs 1, edit runs it") << "prog.exe" << QByteArray() << Settings{{"runexecs", "1"}} << "edit"
                                             << "prog.exe" << QStringList{};
        row("exe, runexecs 1, activate runs it") << "prog.exe" << QByteArray()
                                                 << Settings{{"runexecs", "1"}, {"heditor", "hexed"}} << "activate"
                                                 << "prog.exe" << QStringList{};
        row("bat, runexecs 1, double-click Execute") << "job.bat" << QByteArray()
                                                     << Settings{{"runexecs", "1"}, {"dblclk", "1"}} << "dblclk"
                                                     << "job.bat" << QStringList{};
        // Even with dblclk 0, a .com file runs when runexecs is 1.
        row("com, runexecs 1, double-click Edit") << "tool.com" << QByteArray()
                                                  << Settings{{"runexecs", "1"}, {"dblclk", "0"}} << "dblclk"
                                                  << "tool.com" << QStringList{};
        row("icon picture with ieditor 1/iconed") << "logo.icn" << ico << Settings{{"ieditor", "1/iconed"}} << "edit"
                                                  << "iconed" << QStringList{"logo.icn"};
        row("text editor") << "notes.txt" << text << Settings{{"teditor", "myview"}} << "edit" << "myview"
                           << QStringList{"{path}"};
        // In these rows, index 6 of the Tools menu is the entry of adv1, and its own --flag comes
        // before the path.
        row("Tools entry of a tool") << "notes.txt" << text << Settings{{"adv1", "tool1 --flag"}} << "tool:6"
                                     << "tool1" << QStringList{"--flag", "{path}"};
        // Stock editors of the original desktop are not on PATH: the desktop opener gets the file.
        row("edit of a bitmap falls back to mspaint") << "Sun.bmp" << bmp << Settings{} << "edit" << "xdg-open"
                                                      << QStringList{"{path}"};
        row("edit of RTF falls back to write") << "doc.rtf" << QByteArray("{\\rtf1 hi}") << Settings{} << "edit"
                                               << "xdg-open" << QStringList{"{path}"};
        row("Tools text entry falls back to write") << "notes.txt" << text << Settings{} << "tool:1" << "xdg-open"
                                                    << QStringList{"{path}"};
        // An empty heditor counts as notepad, which the recorder does not provide, so xdg-open
        // gets the file.
        row("heditor stored empty is notepad") << "a.dat" << text << Settings{{"heditor", ""}} << "activate"
                                               << "xdg-open" << QStringList{"{path}"};
    }
    void launch()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(Settings, settings);
        QFETCH(QString, command);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // Empty bytes mark rows whose file is itself a program: the recorder installs it at the
        // file's path instead of the test writing data there.
        if (bytes.isEmpty())
            rec->add(file, env->path(file));  // the file is a program itself
        else
            env->touch(file, bytes);
        store(settings);
        start();
        click(file);
        run(command);
        // waitForRun gives the folder first and then the arguments; an empty list means the
        // program was not seen running.
        const QStringList started = rec->waitForRun(program);
        QVERIFY2(!started.isEmpty(), qPrintable(program + " did not run"));
        QCOMPARE(started.first(), canonicalFolder());
        QCOMPARE(started.mid(1), expanded(arguments, file));
        // No error box may appear on any of these launches.
        QCOMPARE(dialogs->boxes.size(), 0);
    }

    // Starting a program sets the program's working folder; ours, which bare names must never
    // depend on, stays as it was, whichever launcher started it.
    void startingAProgramLeavesOurFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("program");
        const QByteArray text = "plain text";
        QTest::newRow("editor of the type") << "notes.txt" << Settings{{"teditor", "myview"}} << "edit" << "myview";
        QTest::newRow("tool of the extension") << "x.jpg" << Settings{{"adv2ext", "jpg"}, {"adv2", "tool2"}}
                                               << "activate" << "tool2";
        // Index 6 of the Tools menu is the entry of adv1, as in launch.
        QTest::newRow("Tools menu") << "notes.txt" << Settings{{"adv1", "tool1"}} << "tool:6" << "tool1";
        QTest::newRow("program run by edit") << "prog.exe" << Settings{{"runexecs", "1"}} << "edit" << "prog.exe";
        // dblclk 2 with runexecs 1 runs the program from the viewer's double-click.
        QTest::newRow("program run by the viewer") << "prog.exe" << Settings{{"runexecs", "1"}, {"dblclk", "2"}}
                                                   << "dblclk" << "prog.exe";
    }
    void startingAProgramLeavesOurFolder()
    {
        QFETCH(QString, file);
        QFETCH(Settings, settings);
        QFETCH(QString, command);
        QFETCH(QString, program);
        // The exe row needs a real program at the file's path, so the recorder installs one there;
        // other files get one byte of data.
        if (file.endsWith(u".exe"))
            rec->add(file, env->path(file));
        else
            env->touch(file, "x");
        store(settings);
        start();
        click(file);
        // Our current folder is moved only after the window has started, so the checks below see
        // whether starting the program changed it.
        const QString elsewhere = env->dir.path();
        QVERIFY(QDir::setCurrent(elsewhere));
        run(command);
        const QStringList started = rec->waitForRun(program);
        QVERIFY2(!started.isEmpty(), qPrintable(program + " did not run"));
        // The program still runs in the file's folder, not in the folder this test moved us to.
        QCOMPARE(started.first(), canonicalFolder());
        QCOMPARE(currentFolder(), elsewhere);
        QCOMPARE(dialogs->boxes.size(), 0);
    }

    // The bytes of the program's name, its working folder and its arguments arrive as they
    // are, a byte that is no UTF-8 included; and the program is no child of ours for long.
    void startKeepsTheBytesOfEveryName_data()
    {
        // False passes the program by its full path; true puts its folder first on PATH and passes
        // only the bare name.
        QTest::addColumn<bool>("onPath");
        QTest::newRow("full path") << false;
        QTest::newRow("bare name on the PATH") << true;
    }
    void startKeepsTheBytesOfEveryName()
    {
        QFETCH(bool, onPath);
        NativeTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QByteArray root = QFile::encodeName(scratch.path());
        // Every folder and file name ends in the byte 0xff, which is not valid UTF-8, so any
        // decoding and re-encoding of names on the way would change the bytes.
        const QByteArray bin = root + "/bin\xff", work = root + "/work\xff", record = root + "/record";
        QVERIFY(::mkdir(bin.constData(), 0755) == 0 && ::mkdir(work.constData(), 0755) == 0);
        const QByteArray program = bin + "/tool\xff";
        // The script writes its physical working folder and then each argument, each followed by a
        // NUL, to a temporary file and renames it, so the record appears complete or not at all.
        const QByteArray script = "#!/bin/sh\nprintf '%s\\0' \"$(pwd -P)\" \"$@\" > '" + record + ".tmp' && mv -f '" +
                                  record + ".tmp' '" + record + "'\n";
        // O_EXCL fails if the file already exists, and mode 0755 makes the script executable.
        const int fd = ::open(program.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, script.constData(), size_t(script.size())), ssize_t(script.size()));
        QVERIFY(::close(fd) == 0);
        const QByteArray oldPath = qgetenv("PATH");
        if (onPath)
            qputenv("PATH", bin + ':' + oldPath);
        // The scope guard puts PATH back even when a check below ends the test early.
        auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });

        // lone holds the raw 0xff byte; replacement holds the UTF-8 bytes of U+FFFD, the character
        // a lossy decode would leave, so the two arguments must arrive distinct.
        const QByteArray lone = work + "/bad\xff.txt", replacement = "bad\xef\xbf\xbd.txt";
        const QString before = currentFolder();
        ProcessStarter starter;
        // Each name goes through fromNativeName, so the test checks that start turns them back
        // into the same bytes.
        starter.start({fromNativeName(onPath ? QByteArray("tool\xff") : program),
                       {fromNativeName(lone), fromNativeName(replacement)},
                       fromNativeName(work)});
        // Starting must not change our own current folder.
        QCOMPARE(currentFolder(), before);
        // The starter's own child has ended and been collected: nothing is left to reap.
        int status = 0;
        // waitpid on -1 with WNOHANG fails with ECHILD only when this process has no children at
        // all, so the started program is no child of ours once start returns.
        QCOMPARE(::waitpid(-1, &status, WNOHANG), pid_t(-1));
        QCOMPARE(errno, ECHILD);

        QFile done(scratch.filePath(QStringLiteral("record")));
        // The script runs apart from us, so the record is polled for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(done.exists(), 30000);
        QVERIFY(done.open(QIODevice::ReadOnly));
        // realpath resolves the folder the way pwd -P does; the buffer it allocates is freed once
        // copied.
        char* real = ::realpath(work.constData(), nullptr);
        QVERIFY(real);
        const QByteArray expectedFolder(real);
        std::free(real);
        // printf '%s\0' leaves folder, lone name and replacement name, each followed by exactly
        // one NUL.
        QCOMPARE(done.readAll(), expectedFolder + '\0' + lone + '\0' + replacement + '\0');
    }

    // A name that a shell would take apart arrives whole, and nothing else runs.
    void hostileNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("quotes") << "it's \"quoted\".dat";
        QTest::newRow("blanks") << "two  blanks .dat";
        QTest::newRow("command substitution") << "$(touch pwned).dat";
        QTest::newRow("backticks and separators") << "`touch pwned`;a|b&c.dat";
        QTest::newRow("leading dash") << "-rf.dat";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ünd Ωmega.dat");
    }
    void hostileNames()
    {
        QFETCH(QString, file);
        // Both adv1 and adv2 list dat; the higher, adv2, has a 1/ entry, so tool2 gets -s and the
        // bare name.
        prepare(file, "x", {{"adv1ext", "dat"}, {"adv1", "myview"}, {"adv2ext", "dat"}, {"adv2", "1/tool2 -s"}});
        act(QStringLiteral("activate"))->trigger();
        QCOMPARE(rec->waitForRun(QStringLiteral("tool2")), (QStringList{canonicalFolder(), "-s", file}));
        // With adv2ext emptied, only adv1 matches, and its entry without 1/ passes the full path.
        writesetting(QStringLiteral("adv2ext"), QString());
        act(QStringLiteral("activate"))->trigger();
        QCOMPARE(rec->waitForRun(QStringLiteral("myview")), (QStringList{canonicalFolder(), env->path(file)}));
        // A pwned file would exist only if a shell had run the substitutions in a name; it may
        // appear neither in the file's folder nor in the recorder's bin.
        QVERIFY(!QFile::exists(env->path(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(rec->bin() + QStringLiteral("/pwned")));
        QCOMPARE(dialogs->boxes.size(), 0);
    }

    // Each row pairs a failure with the number and description the box must show: missing programs
    // and a missing interpreter expect 53, calls with no program or no file expect 5, and files
    // exec refuses expect 70.
    void startFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::newRow("missing program") << "Sun.dat" << Settings{{"heditor", "no-such-program-here"}} << "edit" << 53
                                         << "no-such-program-here: no such program on PATH";
        QTest::newRow("missing program path") << "Sun.dat" << Settings{{"adv1ext", "dat"}, {"adv1", "/nowhere/prog"}}
                                              << "activate" << 53 << "/nowhere/prog: no such file";
        QTest::newRow("entry of blanks") << "Sun.dat" << Settings{{"adv1ext", "dat"}, {"adv1", "   "}} << "activate"
                                         << 5 << "Invalid procedure call";
        QTest::newRow("no current file") << "" << Settings{} << "edit" << 5 << "Invalid procedure call";
        // ./Sun.dat is the data file itself, written without execute permission.
        QTest::newRow("program not executable") << "Sun.dat" << Settings{{"heditor", "./Sun.dat"}} << "edit" << 70
                                                << "./Sun.dat: not an executable file";
        QTest::newRow("program of no format this system runs")
            << "Sun.dat" << Settings{{"heditor", "./junk"}} << "edit" << 70
            << "./junk: not a program this system can run (Exec format error)";
        QTest::newRow("script whose interpreter is missing")
            << "Sun.dat" << Settings{{"heditor", "./orphan"}} << "edit" << 53
            << "./orphan: the interpreter or loader it names is missing";
    }
    void startFailures()
    {
        QFETCH(QString, file);
        QFETCH(Settings, settings);
        QFETCH(QString, command);
        QFETCH(int, number);
        QFETCH(QString, description);
        // Executable files that exec still refuses: bytes of no known format, and a script
        // whose "#!" names an interpreter that is not there.
        for (auto [name, bytes] : {std::pair{"junk", QByteArray("just text, no magic\n")},
                                   std::pair{"orphan", QByteArray("#!/nowhere/interpreter\n")}}) {
            // Writes junk and orphan into the file folder and gives the owner execute permission,
            // so exec, not the permissions, is what refuses them.
            QFile f(env->path(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        }
        prepare(file, "x", settings);
        // The ptype panel is read before the failing command; after a failed edit it must still
        // hold the same text.
        const QString ptype = panel("ptype");
        run(command);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Edit/Run Error"));
        // Lines of the box text are separated by \r.
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("An Error has occurred.\rCheck for valid Program name in "
                                                        "Settings.\rNumber: %1\rDescription: %2")
                                             .arg(number)
                                             .arg(description));
        // The box offers only an Ok button.
        QCOMPARE(dialogs->boxes[0].buttons, MsgButtons::Ok);
        if (command == u"edit")
            QCOMPARE(panel("ptype"), ptype);
    }

    // A fresh install names the original desktop's editors ("pbrush", "write", "notepad",
    // "mspaint", and "paint" once the Settings dialog saved its defaults). Where the PATH has no
    // program of that name, the file goes to the desktop's opener.
    void stockEditorsOpenWithTheDesktop_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("arguments");
        // xdg puts both openers on PATH and gio only gio; with both, xdg-open is used, and gio is
        // called as gio open followed by the file.
        const QStringList xdg = {"xdg-open", "gio"}, gio = {"gio"};
        QTest::newRow("F1 pbrush") << "Sun.bmp" << Settings{} << "tool:0" << xdg << "xdg-open" << QStringList{"{path}"};
        QTest::newRow("F1 pbrush, gio alone") << "Sun.bmp" << Settings{} << "tool:0" << gio << "gio"
                                              << QStringList{"open", "{path}"};
        // The F2 entry goes to the opener even with write on PATH, unlike notepad in the last row,
        // which runs its own program.
        QTest::newRow("F2 write, although write is on PATH")
            << "notes.txt" << Settings{} << "tool:1" << QStringList{"write", "gio"} << "gio"
            << QStringList{"open", "{path}"};
        QTest::newRow("F5 notepad") << "notes.txt" << Settings{} << "tool:4" << gio << "gio"
                                    << QStringList{"open", "{path}"};
        QTest::newRow("edit bitmap, mspaint") << "Sun.bmp" << Settings{} << "edit" << gio << "gio"
                                              << QStringList{"open", "{path}"};
        // A saved paint counts as a stock editor just like mspaint.
        QTest::newRow("edit bitmap, paint saved") << "Sun.bmp" << Settings{{"peditor", "paint"}} << "edit" << xdg
                                                  << "xdg-open" << QStringList{"{path}"};
        QTest::newRow("edit text, wordpad saved") << "notes.txt" << Settings{{"teditor", "wordpad"}} << "edit" << gio
                                                  << "gio" << QStringList{"open", "{path}"};
        QTest::newRow("activate, notepad") << "a.dat" << Settings{} << "activate" << gio << "gio"
                                           << QStringList{"open", "{path}"};
        QTest::newRow("a notepad of its own") << "notes.txt" << Settings{} << "edit" << QStringList{"notepad", "gio"}
                                              << "notepad" << QStringList{"{path}"};
    }
    void stockEditorsOpenWithTheDesktop()
    {
        QFETCH(QString, file);
        QFETCH(Settings, settings);
        QFETCH(QString, command);
        QFETCH(QStringList, onPath);
        QFETCH(QString, executable);
        QFETCH(QStringList, arguments);
        // No program really runs here: every start is recorded against the given PATH list.
        ScriptedStarter starter(onPath);
        // A bitmap file gets real bitmap bytes so it is read as a picture; any other file gets
        // text.
        prepare(file, file.endsWith(u".bmp") ? makeBmp(solidImage(4, 4, 0xFF0000), 24) : QByteArray("text"), settings);
        run(command);
        QCOMPARE(dialogs->boxes.size(), 0);
        QCOMPARE(starter.launches.size(), 1);
        // executable is the resolved path, hence the /scripted/ prefix the lookup adds.
        QCOMPARE(QString::fromUtf8(starter.launches[0].executable), "/scripted/" + executable);
        QStringList args;
        for (const QByteArray& a : starter.launches[0].arguments)
            args << QString::fromUtf8(a);
        QCOMPARE(args, expanded(arguments, file));
    }

    // With no program of the name and no opener, the box says which program and why.
    void stockEditorWithoutAnOpenerSaysWhy_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("description");
        const QString noOpener = QStringLiteral(", and no xdg-open to open the file with the desktop's default application");
        QTest::newRow("F1") << "Sun.bmp" << "tool:0" << "pbrush: no such program on PATH" + noOpener;
        // write is on PATH in every row of this test, yet F2 still fails, with its own wording,
        // "no editor of that name".
        QTest::newRow("F2") << "notes.txt" << "tool:1" << "write: no editor of that name on PATH" + noOpener;
        QTest::newRow("edit bitmap") << "Sun.bmp" << "edit" << "mspaint: no such program on PATH" + noOpener;
        QTest::newRow("edit text") << "notes.txt" << "edit" << "notepad: no such program on PATH" + noOpener;
    }
    void stockEditorWithoutAnOpenerSaysWhy()
    {
        QFETCH(QString, file);
        QFETCH(QString, command);
        QFETCH(QString, description);
        // write is the only name on PATH; neither xdg-open nor gio is, so no opener can be found.
        ScriptedStarter starter({QStringLiteral("write")});
        prepare(file, file.endsWith(u".bmp") ? makeBmp(solidImage(4, 4, 0xFF0000), 24) : QByteArray("text"), {});
        run(command);
        // Nothing may be started; only the error box appears.
        QCOMPARE(starter.launches.size(), 0);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Edit/Run Error"));
        QCOMPARE(dialogs->boxes[0].text, "An Error has occurred.\rCheck for valid Program name in Settings.\rNumber: "
                                         "53\rDescription: " + description);
    }

    // With no dblclk setting, a double-click on a picture toggles the preview action and the
    // viewer window with it.
    void doubleClickWithoutSettingsTogglesTheViewer()
    {
        prepare(QStringLiteral("Sun.bmp"), makeBmp(solidImage(8, 8, 0x0000FF), 24), {});
        QVERIFY(!act(QStringLiteral("preview"))->isChecked());
        emit form->file1->entryDoubleClicked();
        QVERIFY(act(QStringLiteral("preview"))->isChecked());
        QWidget* viewer = WindowRegistry::instance().existing(QStringLiteral("picform"));
        QVERIFY(viewer && viewer->isVisible());
        emit form->file1->entryDoubleClicked();
        QVERIFY(!act(QStringLiteral("preview"))->isChecked());
        QVERIFY(!WindowRegistry::instance().existing(QStringLiteral("picformmdi"))->isVisible());
        QCOMPARE(dialogs->boxes.size(), 0);
    }

    // Until their libraries register them, the dialogs open nothing and report nothing.
    void unregisteredWindowsOpenNothing()
    {
        prepare(QStringLiteral("a.ico"), makeIco({icoImage(solidImage(32, 32, 0x00FF00), 24)}), {});
        QCOMPARE(panel("ptype"), QStringLiteral("Icons"));
        act(QStringLiteral("mnuOptionsSettings"))->trigger();
        act(QStringLiteral("about"))->trigger();
        act(QStringLiteral("mnuToolsFReq(11)"))->trigger();
        act(QStringLiteral("edit"))->trigger();
        form->mnuToolsTool[3]->trigger();
        // The window stays enabled, unlike the Settings case once a factory exists.
        QVERIFY(form->isEnabled());
        QCOMPARE(dialogs->boxes.size(), 0);
        for (const char* name : {"Form2", "AboutForm", "Filemaint", "editform"})
            QVERIFY(!WindowRegistry::instance().existing(QString::fromLatin1(name)));
    }

    void registeredWindowsOpen()
    {
        WindowRegistry& r = WindowRegistry::instance();
        // Every factory makes a StandIn, so StandIn::made counts the windows actually built.
        for (const char* name : {"Form2", "AboutForm", "Filemaint", "editform"})
            r.registerFactory(QString::fromLatin1(name), [] { return new StandIn; });
        prepare(QStringLiteral("a.ico"), makeIco({icoImage(solidImage(32, 32, 0x00FF00), 24)}), {});

        // Settings: shown, and this window disabled (the dialog enables it again).
        act(QStringLiteral("mnuOptionsSettings"))->trigger();
        QPointer<QWidget> settings = r.existing(QStringLiteral("Form2"));
        QVERIFY(settings && settings->isVisible());
        QVERIFY(!form->isEnabled());
        settings->close();
        // StandIn has no code that enables the main window again, so the test does it by hand.
        form->setEnabled(true);

        act(QStringLiteral("about"))->trigger();
        QVERIFY(r.existing(QStringLiteral("AboutForm")) && r.existing(QStringLiteral("AboutForm"))->isVisible());
        act(QStringLiteral("mnuToolsFReq(11)"))->trigger();
        QVERIFY(r.existing(QStringLiteral("Filemaint")) && r.existing(QStringLiteral("Filemaint"))->isVisible());

        // "Edit" on icons: the built-in editor, closed and opened afresh each time.
        const int before = StandIn::made;
        act(QStringLiteral("edit"))->trigger();
        QPointer<QWidget> first = r.existing(QStringLiteral("editform"));
        QVERIFY(first && first->isVisible());
        act(QStringLiteral("edit"))->trigger();
        // The first editor goes away on its own schedule rather than at once, so QTRY_VERIFY waits
        // for the QPointer to clear.
        QTRY_VERIFY(first.isNull());
        QPointer<QWidget> second = r.existing(QStringLiteral("editform"));
        QVERIFY(second && second->isVisible());
        // The Tools entry of an empty ieditor opens it without closing it first.
        form->mnuToolsTool[3]->trigger();
        QCOMPARE(r.existing(QStringLiteral("editform")), second.data());
        // Two windows were made, one for each edit; the Tools entry reused the open editor.
        QCOMPARE(StandIn::made, before + 2);
        QCOMPARE(dialogs->boxes.size(), 0);
        for (const char* name : {"Form2", "AboutForm", "Filemaint", "editform"})
            r.unload(QString::fromLatin1(name));
    }
};

QTEST_MAIN(TestPrograms)
#include "tst_programs.moc"
