// SPDX-License-Identifier: GPL-3.0-or-later
// Which file a program call executes, with the PATH scripted: the stock editors of the
// original desktop go to the desktop's opener when nothing on the PATH answers them, and
// every failure names the program and says why.

#include "apperror.h"
#include "programsearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;

namespace {
// A PATH holding exactly these names, found as /scripted/NAME.
ProgramSearch scriptedPath(const QStringList& names)
{
    // The lookup returns "/scripted/NAME" for each listed NAME and an empty QByteArray otherwise.
    // Each row therefore fixes exactly which programs resolveLaunch can find.
    // QStringList::contains compares case-sensitively here.
    return [names](const QByteArray& name) -> QByteArray {
        return names.contains(QString::fromUtf8(name)) ? "/scripted/" + name : QByteArray();
    };
}
}  // namespace

class TestProgramSearch : public QObject {
    Q_OBJECT

    QTemporaryDir work;

private slots:
    // Runs once before all rows. It puts a data file, a folder "sub" and a script marked
    // executable for its owner into the work folder. Rows rely on these names when they test
    // relative paths, files that cannot be run, and folders.
    void initTestCase()
    {
        QVERIFY(work.isValid());
        QFile data(work.filePath(QStringLiteral("notes.txt")));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("text");
        data.close();
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("sub")));
        QFile tool(work.filePath(QStringLiteral("tool")));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n");
        tool.close();
        QVERIFY(tool.setPermissions(tool.permissions() | QFile::ExeOwner));
    }

    // Each row gives a call (program and arguments), the names the PATH lookup finds, and the
    // executable and argument list expected. "{work}" in the expected executable is replaced by
    // the work folder's path before comparing.
    void launches_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("launchArguments");
        const QString file = QStringLiteral("/pics/Sun.bmp");
        const QStringList both = {"xdg-open", "gio"};
        // When a stock editor name is not found itself, paint, Pbrush and wordpad.exe resolve to
        // xdg-open with only the file. When only gio is found, its "open" word comes before the
        // file.
        QTest::newRow("paint, opener there") << "paint" << QStringList{file} << both << "/scripted/xdg-open"
                                             << QStringList{file};
        QTest::newRow("Pbrush, any case") << "Pbrush" << QStringList{file} << both << "/scripted/xdg-open"
                                          << QStringList{file};
        QTest::newRow("wordpad.exe") << "wordpad.exe" << QStringList{file} << both << "/scripted/xdg-open"
                                     << QStringList{file};
        QTest::newRow("only gio opens") << "notepad" << QStringList{file} << QStringList{"gio"} << "/scripted/gio"
                                        << QStringList{"open", file};
        // The opener gets the file alone; the "/p" given with mspaint is dropped.
        QTest::newRow("stock arguments are not the opener's") << "mspaint" << QStringList{"/p", file} << both
                                                              << "/scripted/xdg-open" << QStringList{file};
        // "write" is sent to the opener even though a program named write is found.
        QTest::newRow("write on the PATH is not an editor") << "write" << QStringList{file}
                                                            << QStringList{"write", "xdg-open"} << "/scripted/xdg-open"
                                                            << QStringList{file};
        // A stock name that the lookup finds runs as itself, with its arguments unchanged.
        QTest::newRow("a stock name on the PATH is itself") << "notepad" << QStringList{"-x", file}
                                                            << QStringList{"notepad", "xdg-open"}
                                                            << "/scripted/notepad" << QStringList{"-x", file};
        QTest::newRow("any other name on the PATH") << "myview" << QStringList{file} << QStringList{"myview"}
                                                    << "/scripted/myview" << QStringList{file};
        // A name with a slash is joined to the working folder as written, giving "{work}/./tool".
        // It needs nothing on the PATH.
        QTest::newRow("relative path in the working folder") << "./tool" << QStringList{file} << QStringList{}
                                                             << "{work}/./tool" << QStringList{file};
    }
    void launches()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, onPath);
        QFETCH(QString, executable);
        QFETCH(QStringList, launchArguments);
        // A failed resolve ends the row through QFAIL, with the error number and description in
        // the message, before any comparison runs.
        Launch launch;
        try {
            launch = resolveLaunch({program, arguments, work.path()}, scriptedPath(onPath));
        } catch (const AppError& e) {
            QFAIL(qPrintable(QStringLiteral("not resolved: %1 %2").arg(e.number()).arg(e.description())));
        }
        QCOMPARE(QString::fromUtf8(launch.executable), QString(executable).replace("{work}", work.path()));
        QStringList args;
        for (const QByteArray& a : launch.arguments)
            args << QString::fromUtf8(a);
        QCOMPARE(args, launchArguments);
        // Every row expects the launch to run in the working folder that the call gave.
        QCOMPARE(QString::fromUtf8(launch.folder), work.path());
    }

    // Each row pairs a call with the error number and exact description. Every description starts
    // with the program as the caller wrote it.
    void failuresNameTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        const QStringList file = {QStringLiteral("/pics/Sun.bmp")};
        // Number 53 is used when nothing is found. A stock name with a file gets the longer text
        // that mentions xdg-open, and "write" has its own wording.
        QTest::newRow("stock name, no opener")
            << "paint" << file << QStringList{"myview"} << 53
            << "paint: no such program on PATH, and no xdg-open to open the file with the desktop's default application";
        QTest::newRow("write, no opener")
            << "write" << file << QStringList{"write"} << 53
            << "write: no editor of that name on PATH, and no xdg-open to open the file with the desktop's default "
               "application";
        // Called without a file, a stock name gets the plain PATH message even though xdg-open can
        // be found, because the opener would have no file to open.
        QTest::newRow("stock name without a file") << "paint" << QStringList{} << QStringList{"xdg-open"} << 53
                                                   << "paint: no such program on PATH";
        QTest::newRow("other name") << "myview" << file << QStringList{"xdg-open"} << 53
                                    << "myview: no such program on PATH";
        // Paths that exist but cannot be run give 70: the data file and the folder "sub/", whose
        // trailing slash is kept in the message.
        QTest::newRow("missing path") << "/nowhere/prog" << file << QStringList{} << 53 << "/nowhere/prog: no such file";
        QTest::newRow("file that is not executable") << "./notes.txt" << file << QStringList{} << 70
                                                     << "./notes.txt: not an executable file";
        QTest::newRow("folder") << "sub/" << file << QStringList{} << 70 << "sub/: not an executable file";
    }
    void failuresNameTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, onPath);
        QFETCH(int, number);
        QFETCH(QString, description);
        try {
            resolveLaunch({program, arguments, work.path()}, scriptedPath(onPath));
            QFAIL("resolved");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), number);
            QCOMPARE(e.description(), description);
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramSearch)
#include "tst_programsearch.moc"
