// SPDX-License-Identifier: GPL-3.0-or-later
// `fernscope-icons list --entries` against icoutils on real libraries: every Wine library
// that holds icon groups, each group extracted by wrestool and listed by icotool, must show the
// same entries (width, height, bit depth) as our listing. Runs where libwine and icoutils are
// installed; elsewhere it exits 77 (skipped) and says why.

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <map>

namespace {

const char* kWineFolder = "/usr/lib/x86_64-linux-gnu/wine";

QString wineFolder()
{
    const QByteArray env = qgetenv("FERNSCOPE_WINE_DIR");
    return env.isEmpty() ? QString::fromLatin1(kWineFolder) : QString::fromLocal8Bit(env);
}

// The reason the test cannot run here, or an empty string.
QString missingTools()
{
    if (!QFileInfo(wineFolder()).isDir())
        return "libwine is not installed (no " + wineFolder() + "; apt-get install libwine)";
    for (const char* tool : {"wrestool", "icotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool) + " (icoutils) is not installed";
    return {};
}

QByteArray runTool(const QString& program, const QStringList& args, int* status = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000))
        return {};
    if (status)
        *status = p.exitCode();
    return p.readAllStandardOutput();
}

using Entries = QStringList;  // "WxH D" for each entry of a group, in its order

}  // namespace

class TestWineIcons : public QObject {
    Q_OBJECT

private slots:
    void entriesMatchIcotoolOnEveryLibrary()
    {
        QStringList files;
        QDirIterator it(wineFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains("-windows/"))
                files << f;
        }
        files.sort();
        QVERIFY2(!files.isEmpty(), "no Windows libraries below the Wine folder");

        // Ours, one run for every file: file -> icon -> entries.
        int status = -1;
        const QByteArray listing =
            runTool(QStringLiteral(FERNSCOPE_ICONS_BIN), QStringList{"list", "--entries", "--"} + files, &status);
        std::map<QString, std::map<int, Entries>> ours;
        for (const QByteArray& line : listing.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() != 8)
                continue;
            ours[QString::fromUtf8(f[0])][f[1].toInt()] << QString::fromLatin1(f[3] + 'x' + f[4] + ' ' + f[5]);
        }
        QVERIFY2(ours.size() >= 10, qPrintable(QString::number(ours.size()) + " libraries with icons"));

        const QRegularExpression entry(QStringLiteral("--width=(\\d+) --height=(\\d+) --bit-depth=(\\d+)"));
        int groups = 0, compared = 0;
        for (const auto& [file, icons] : ours) {
            QTemporaryDir out;
            runTool(QStringLiteral("wrestool"), {"-x", "--type=14", "-o", out.path(), file});
            QStringList theirs;
            const QStringList icos = QDir(out.path()).entryList({"*.ico"}, QDir::Files, QDir::Name);
            for (const QString& ico : icos) {
                Entries e;
                const QString listed = QString::fromUtf8(runTool(QStringLiteral("icotool"), {"-l", out.filePath(ico)}));
                for (const QString& line : listed.split(u'\n', Qt::SkipEmptyParts)) {
                    const auto m = entry.match(line);
                    if (m.hasMatch())
                        e << m.captured(1) + 'x' + m.captured(2) + ' ' + m.captured(3);
                }
                theirs << e.join(u',');
            }
            QStringList mine;
            for (const auto& [index, e] : icons)
                mine << e.join(u',');
            // wrestool names its files by resource name or id, not in directory order: the
            // groups are compared as a whole, each with its entries in order.
            mine.sort();
            theirs.sort();
            QCOMPARE(mine, theirs);
            groups += int(mine.size());
            ++compared;
        }
        qInfo("%d libraries with %d icon groups compared", compared, groups);
    }
};

int main(int argc, char** argv)
{
    const QString missing = missingTools();
    if (!missing.isEmpty()) {
        std::printf("SKIP: %s\n", qPrintable(missing));
        return 77;
    }
    QCoreApplication app(argc, argv);
    TestWineIcons test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wineicons.moc"
