// SPDX-License-Identifier: GPL-3.0-or-later
// The command line meets names that are not what they seem. An input that is a FIFO or a
// device is refused at once with the file's error, by the front end and by the engine
// alike (the programs run as file managers run them); an output name that a link was planted
// under, in a folder others may write to, gets a file of its own while the file the link
// names stays as it was.

#include "fixtures.h"
#include "iconscli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {

// Far beyond any answer; a reader blocked on a FIFO never gives one.
constexpr int kHangGuardMs = 120000;

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestCliFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    struct Run {
        int status;
        QString out, err;
    };
    Run inProcess(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int status = runIconsCli(args, o, e);
        o.flush();
        e.flush();
        return {status, out, err};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.ico")).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.svg")).constData(), 0600), 0);
    }

    void inputsThatAreNotFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        const QString pipes[] = {dir.filePath("pipe"), dir.filePath("pipe.ico"), dir.filePath("pipe.svg"),
                                 QStringLiteral("/dev/zero")};
        const QString out = dir.filePath("thumb.png");
        for (const QString& in : pipes) {
            const QByteArray name = QFileInfo(in).fileName().toUtf8();
            QTest::addRow("list %s", name.constData()) << QStringList{"list", in} << in << in + ": Path/File access error\n";
            QTest::addRow("probe %s", name.constData())
                << QStringList{"probe", in} << in << in + ": 75 Path/File access error\n";
            QTest::addRow("probe --decode %s", name.constData())
                << QStringList{"probe", "--decode", in} << in << in + ": 75 Path/File access error\n";
            QTest::addRow("thumbnail %s", name.constData())
                << QStringList{"thumbnail", in, out, "64"} << in << in + ": Path/File access error\n";
            QTest::addRow("extract %s", name.constData())
                << QStringList{"extract", in, "-o", dir.path()} << in << in + ": Path/File access error\n";
        }
    }
    void inputsThatAreNotFilesAreRefusedAtOnce()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(QString, error);
        QProcess p;
        p.start(QStringLiteral(FERNSCOPE_ICONS_BIN), args);
        QVERIFY(p.waitForStarted());
        if (!p.waitForFinished(kHangGuardMs)) {
            p.kill();
            p.waitForFinished();
            QFAIL("blocked on the input");
        }
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), error);
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFile::exists(dir.filePath("thumb.png")));
    }

    // A link named like each output the command makes, pointing outside the output folder at
    // a file that exists, or at one that does not yet (which the write would create).
    void outputsNeverFollowAPlantedLink_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("targetExists");
        for (const char* command : {"extract ico", "extract bmp", "extract png", "thumbnail"}) {
            QTest::addRow("%s, over a file", command) << QString::fromLatin1(command) << true;
            QTest::addRow("%s, dangling", command) << QString::fromLatin1(command) << false;
        }
    }
    void outputsNeverFollowAPlantedLink()
    {
        QFETCH(QString, command);
        QFETCH(bool, targetExists);
        QTemporaryDir shared, elsewhere;
        const QString source = writeFixture(
            shared.path(), "pair.dll",
            makePe({{icoImage(solidImage(32, 32, qRgb(9, 9, 9)), 8)}, {icoImage(solidImage(16, 16, qRgb(8, 8, 8)), 4)}},
                   false));
        const QString victim = elsewhere.filePath("precious.txt");
        if (targetExists)
            writeFixture(elsewhere.path(), "precious.txt", "keep me");
        QStringList args, outputs;
        if (command == "thumbnail") {
            outputs << shared.filePath("thumb.png");
            args << "thumbnail" << source << outputs.first() << "48";
        } else {
            const QString format = command.section(u' ', 1);
            // A PNG is named after the size of the entry it holds.
            outputs << shared.filePath(format == "png" ? "pair-0-32.png" : "pair-0." + format)
                    << shared.filePath(format == "png" ? "pair-1-16.png" : "pair-1." + format);
            args << "extract" << source << "--format" << format << "-o" << shared.path();
        }
        for (const QString& output : outputs)
            QVERIFY(QFile::link(victim, output));

        const Run r = inProcess(args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        if (targetExists)
            QCOMPARE(contents(victim), QByteArray("keep me"));
        else
            QVERIFY(!QFileInfo::exists(victim));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden).size(), targetExists ? 1 : 0);
        for (const QString& output : outputs) {
            const QFileInfo written(output);
            QVERIFY2(!written.isSymLink(), qPrintable(output));
            QVERIFY(written.isFile());
            QVERIFY(written.size() > 0);
        }
        // The links' places taken, nothing else left in the folder.
        QCOMPARE(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), outputs.size() + 1);
    }
};

QTEST_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
