// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainrules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;


class TestMainRules : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Opening for writing creates an empty file, so the returned path names a file that exists;
    // the QFile closes when it leaves scope.
    QString make(const QString& name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        return dir.filePath(name);
    }

private slots:
    void patternFromChoices_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("pattern");
        // With all set, the chosen extensions and the extra text are ignored and the pattern is
        // *.*. The same result follows when nothing is chosen and the extra text is empty.
        QTest::newRow("all files") << true << QList<int>{0, 5} << "*.sys" << "*.*";
        QTest::newRow("nothing chosen") << false << QList<int>{} << "" << "*.*";
        // Chosen entries come first, in index order and upper case, each as ";*.EXT". The extra
        // text is then appended as it stands, trailing semicolon included.
        QTest::newRow("bmp, gif and extra") << false << QList<int>{0, 5} << "*.sys;*.ttf;"
                                            << ";*.BMP;*.GIF;*.sys;*.ttf;";
        QTest::newRow("extra alone") << false << QList<int>{} << "*.psd" << ";*.psd";
        // Index 0 to 11 maps to BMP, CPP, DLL, DOC, EXE, GIF, HTM, ICO, JPG, RTF, TXT, WMF.
        QTest::newRow("every extension") << false << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << ""
                                         << ";*.BMP;*.CPP;*.DLL;*.DOC;*.EXE;*.GIF;*.HTM;*.ICO;*.JPG;*.RTF;*.TXT;*.WMF";
    }
    void patternFromChoices()
    {
        QFETCH(bool, all);
        QFETCH(QList<int>, on);
        QFETCH(QString, extra);
        QFETCH(QString, pattern);
        // Value-initialisation leaves every entry false until the row turns some on.
        std::array<bool, 12> e{};
        for (int i : on)
            e[size_t(i)] = true;
        QCOMPARE(buildPatternText(all, e, extra), pattern);
        // The caption lower-cases the pattern after a fixed prefix.
        QCOMPARE(windowCaption(pattern), QStringLiteral("Fernscope v2.1a - ") + pattern.toLower());
    }

    void toolsMenuForAnEmptyStore()
    {
        // With no stored values, entries 0, 1, 3 and 4 fall back to built-in names, and every
        // other entry has no caption at all.
        auto c = toolCaptions({});
        QCOMPARE(c[0], std::optional<QString>("Pbrush"));
        QCOMPARE(c[1], std::optional<QString>("Write"));
        QVERIFY(!c[2]);
        QCOMPARE(c[3], std::optional<QString>("Tessel Edit"));
        QCOMPARE(c[4], std::optional<QString>("Notepad"));
        QVERIFY(!c[5]);
        for (int i = 6; i <= 10; ++i)
            QVERIFY(!c[size_t(i)]);
    }

    void toolCaptionRules_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("caption");
        // A program path gives its base name, lower-cased with a capital first letter. Entry 3 is
        // the one case where the name keeps its case.
        QTest::newRow("existing program path") << make("PBRUSH.EXE") << 0 << "Pbrush";
        QTest::newRow("icon editor keeps its case") << make("ICONS.EXE") << 3 << "ICONS";
        // After the "1/" prefix the file must exist. If it does not, the caption is an empty
        // string, still present rather than absent.
        QTest::newRow("1/ and an existing file") << "1/" + make("qv.exe") << 6 << "Qv";
        QTest::newRow("1/ and a missing file") << "1/" + dir.filePath("gone.exe") << 6 << "";
        QTest::newRow("a name the search finds") << "gimp" << 0 << "Gimp";
        // The whole text, arguments included, is lower-cased with a capital first letter.
        QTest::newRow("with arguments") << "KATE -n" << 1 << "Kate -n";
        QTest::newRow("short name keeps its text") << "vi" << 4 << "Vi";
        // When the dot is fourth from the end, the last four characters are dropped. ".exe"
        // therefore leaves nothing.
        QTest::newRow("dot fourth from the end") << "my.app" << 2 << "My";
        QTest::newRow("just an extension") << ".exe" << 7 << "";
    }
    void toolCaptionRules()
    {
        QFETCH(QString, value);
        QFETCH(int, entry);
        QFETCH(QString, caption);
        // Only the entry under test has a value; the other ten stay empty.
        std::array<QString, 11> values;
        values[size_t(entry)] = value;
        auto c = toolCaptions(values);
        QVERIFY(c[size_t(entry)].has_value());
        QCOMPARE(*c[size_t(entry)], caption);
    }

    void startupCaptionsShorten_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("caption");
        QTest::newRow("15 characters whole") << "/home/user/abcd" << "Contents of /home/user/abcd";
        // Past 15 characters the folder keeps its last 15 after "...". The 16-character path loses
        // only its leading slash.
        QTest::newRow("16 characters cut") << "/home/user/abcde" << "Contents of ...home/user/abcde";
        QTest::newRow("case kept") << "/Media/Pics" << "Contents of /Media/Pics";
    }
    void startupCaptionsShorten()
    {
        QFETCH(QString, folder);
        QFETCH(QString, caption);
        QCOMPARE(startupFolderCaption(folder), caption);
        // A drive caption keeps at most three characters of the path; "/" is kept whole.
        QCOMPARE(startupDriveCaption(QStringLiteral("/media/a-long-usb-stick")), QStringLiteral("Contents of /me"));
        QCOMPARE(startupDriveCaption(QStringLiteral("/")), QStringLiteral("Contents of /"));
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("afterPath");
        QTest::addColumn<QString>("objects");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("tip");
        // A count of 1 takes the singular "Object". The path-change text ends in a full stop, the
        // plain count in a space.
        QTest::newRow("empty folder") << 0 << 0 << -1 << "0 Objects." << "0 Objects " << "No items selected."
                                      << "No items selected.";
        QTest::newRow("one file, picked") << 1 << 1 << 0 << "1 Object." << "1 Object " << "Item 0 Selected "
                                          << "Item number of selected item";
        QTest::newRow("many, one picked") << 12 << 1 << 7 << "12 Objects." << "12 Objects " << "Item 7 Selected "
                                          << "Item number of selected item";
        QTest::newRow("many picked") << 12 << 3 << 7 << "12 Objects." << "12 Objects " << "3 Items selected "
                                     << "Number of items selected";
    }
    void statusTexts()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(int, current);
        QFETCH(QString, afterPath);
        QFETCH(QString, objects);
        QFETCH(QString, summary);
        QFETCH(QString, tip);
        QCOMPARE(objectCountAfterPathChange(count), afterPath);
        QCOMPARE(objectCountText(count), objects);
        // The third argument is used as both text and tip when nothing is selected. One selection
        // reports the current index; several report the count.
        SelectionSummary s = selectionSummary(selected, current, QStringLiteral("No items selected."));
        QCOMPARE(s.text, summary);
        QCOMPARE(s.toolTip, tip);
    }
};

QTEST_GUILESS_MAIN(TestMainRules)
#include "tst_mainrules.moc"
