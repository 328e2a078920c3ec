/*
 * Drives the global settings store through readsetting, writesetting and useSettingsFile against
 * an INI file in a temporary folder, checking defaults, name matching, reopening, damaged files
 * and value parsing. init deletes the cfg folder and repoints the store before each test, so every
 * test starts with no file and earlier writes cannot leak into later ones. Reopening with
 * useSettingsFile stands in for a later run, and a second SettingsStore on the same path stands in
 * for another process. writeRaw and readRaw go around the store to plant or inspect the file's
 * exact bytes.
 */
#include "nativenames.h"
#include "settingsstore.h"
#include "settingvalues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;

class TestSettingsStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The file sits two folders below the temporary folder, so writeRaw has to create them before
    // writing.
    QString iniPath() const { return dir.filePath(QStringLiteral("cfg/fernscope/fernscope.ini")); }
    void writeRaw(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(iniPath()).absolutePath());
        QFile f(iniPath());
        // QVERIFY returns only from this helper, so the calling test carries on after a failed
        // open.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readRaw(const QString& path) const
    {
        QFile f(path);
        // A missing or unreadable file reads back as an empty array rather than failing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        QDir(dir.filePath(QStringLiteral("cfg"))).removeRecursively();
        useSettingsFile(iniPath());
    }

    void absentGivesDefaultEmptyStaysEmpty()
    {
        // With no file, an absent key gives the supplied default, or a null string when none is
        // given.
        QCOMPARE(readsetting(QStringLiteral("peditor")), QString());
        QCOMPARE(readsetting(QStringLiteral("peditor"), QStringLiteral("paint")), QStringLiteral("paint"));
        writesetting(QStringLiteral("peditor"), QString());
        // An empty stored value counts as present, so the default "paint" is no longer returned.
        QCOMPARE(readsetting(QStringLiteral("peditor"), QStringLiteral("paint")), QString());
    }

    void namesMatchWithoutCase()
    {
        // Section and key are spelt differently from what readsetting and the next check use.
        settingsStore().setValue(QStringLiteral("startup"), QStringLiteral("FILTERS"), QStringLiteral("0100000100000"));
        QCOMPARE(readsetting(QStringLiteral("filters"), QStringLiteral("1")), QStringLiteral("0100000100000"));
        writesetting(QStringLiteral("Filters"), QStringLiteral("1"));
        // Reading through value with "STARTUP" shows that section names also match without case.
        QCOMPARE(settingsStore().value(QStringLiteral("STARTUP"), QStringLiteral("filters")), QStringLiteral("1"));
        // One entry, not two spellings of it.
        QCOMPARE(readRaw(iniPath()).toLower().count("filters="), 1);
    }

    void writeIsDurableAndLeavesNoTemporaryFile()
    {
        // The value mixes slashes, quotes, a backslash, "=", a CR LF pair and a non-ASCII letter,
        // all of which must come back unchanged through the INI file.
        const QString tricky = QStringLiteral("1/\"/opt/my tools/qv\" -x \\ a=b\r\nzweite Zeile ü");
        writesetting(QStringLiteral("adv1"), tricky);
        writesetting(QStringLiteral("maskcol"), QStringLiteral("13"));
        useSettingsFile(iniPath());  // a later run
        QCOMPARE(readsetting(QStringLiteral("adv1")), tricky);
        QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("13"));
        // Only the INI file remains in its folder, so no temporary file used while writing is left
        // behind.
        QCOMPARE(QDir(QFileInfo(iniPath()).absolutePath()).entryList(QDir::Files), QStringList{"fernscope.ini"});
    }

    void seesWritesOfAnotherProcess()
    {
        writesetting(QStringLiteral("maxpsize"), QStringLiteral("5"));
        SettingsStore other(iniPath());
        // The global store wrote 5 itself, and its next read must still return the 7 written
        // through the other store.
        QVERIFY(other.setValue(QStringLiteral("Startup"), QStringLiteral("maxpsize"), QStringLiteral("7")));
        QCOMPARE(readsetting(QStringLiteral("maxpsize")), QStringLiteral("7"));
    }

    void damagedFileIsSalvagedAndKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("survivor");  // a key that must still read back, or empty
        // The complete maskcol line survives and the cut line is dropped.
        QTest::newRow("truncated mid-line") << QByteArray("[Startup]\nmaskcol=7\npeditor=gi") << "maskcol";
        // The explicit length of 18 keeps the bytes after the NULs; an empty survivor means no key
        // has to read back.
        QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << "";
        QTest::newRow("invalid utf-8 line") << QByteArray("[Startup]\nmaskcol=7\n\xc3\x28=\xff\n") << "maskcol";
        QTest::newRow("unclosed section") << QByteArray("[Startup\nmaskcol=7\n") << "";
        QTest::newRow("nul byte") << QByteArray("[Startup]\nmaskcol=7\n\0\0", 22) << "maskcol";
    }

    void damagedFileIsSalvagedAndKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, survivor);
        writeRaw(bytes);
        useSettingsFile(iniPath());
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Damaged);
        if (!survivor.isEmpty())
            QCOMPARE(readsetting(survivor), QStringLiteral("7"));
        // A key missing from the damaged file still yields its default.
        QCOMPARE(readsetting(QStringLiteral("startmin"), QStringLiteral("0")), QStringLiteral("0"));
        writesetting(QStringLiteral("startmin"), QStringLiteral("1"));
        // The damaged bytes were kept aside before the store was replaced.
        QCOMPARE(readRaw(settingsStore().salvagePath()), bytes);
        // Reopening shows the new value was written and that the replaced file now parses without
        // damage.
        useSettingsFile(iniPath());
        QCOMPARE(readsetting(QStringLiteral("startmin")), QStringLiteral("1"));
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
    }

    void largeFilesAreReadWhole()
    {
        // Far beyond what settings need, but every line is read and nothing is thrown away.
        QByteArray bytes = "[Startup]\nmaskcol=7\n";
        // Each filler line is 2 + 98 + 1 = 101 bytes, so about 51,900 of them are added before the
        // loop passes 5 MiB, and peditor comes after all of them.
        const QByteArray filler = "; " + QByteArray(98, 'c') + '\n';
        while (bytes.size() < 5 * 1024 * 1024)
            bytes += filler;
        bytes += "peditor=gimp\n";
        writeRaw(bytes);
        useSettingsFile(iniPath());
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
        QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("7"));
        QCOMPARE(readsetting(QStringLiteral("peditor")), QStringLiteral("gimp"));
    }

    void everyDamagedFileIsKeptWhole()
    {
        // A large damaged file is copied whole, and a later damage does not overwrite the
        // copy of an earlier one, whether this run or a later one finds it.
        QByteArray big = "[Startup]\nmaskcol=7\n";
        while (big.size() < 5 * 1024 * 1024)
            big += QByteArray("garbage without an equals sign \0\x01\xfe\n", 35);
        big += "peditor=gimp\n";
        // Explicit lengths keep each damage's bytes whole, including the NUL in the third.
        const QList<QByteArray> damages{big, QByteArray("[Startup]\nmaskcol=8\n[cut", 24),
                                        QByteArray("\xff\xfe\0binary", 9)};
        // The n-th damage found is copied to the n-th name, the first without a number suffix.
        const QStringList copies{iniPath() + ".damaged", iniPath() + ".damaged.1", iniPath() + ".damaged.2"};
        for (int i = 0; i < damages.size(); ++i) {
            writeRaw(damages[i]);
            if (i != 1)
                useSettingsFile(iniPath());  // the second damage is found by the same store
            QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Damaged);
            if (i == 0) {
                QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("7"));
                QCOMPARE(readsetting(QStringLiteral("peditor")), QStringLiteral("gimp"));
            }
            // The write replaces the damaged file, so salvagePath, the copies and the Ok state are
            // checked after it.
            writesetting(QStringLiteral("startmin"), QString::number(i));
            QCOMPARE(settingsStore().salvagePath(), copies[i]);
            // Every earlier copy must still hold its own damage, so a new salvage never reuses a
            // name.
            for (int k = 0; k <= i; ++k)
                QVERIFY2(readRaw(copies[k]) == damages[k], qPrintable(copies[k]));
            QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
        }
        // Three damages make exactly three copies.
        QVERIFY(!QFile::exists(iniPath() + ".damaged.3"));
    }

    void fileNamesKeepTheirBytes()
    {
        // A folder whose name is not UTF-8 is stored so that it comes back byte for byte,
        // in a file that stays valid UTF-8.
        const QString folder = fromNativeName(QByteArray("/data/\xff\xc3(caf\xc3\xa9)\xed\xb3\xbf"));
        writesetting(QStringLiteral("extractdir"), folder);
        // Text that already reads like backslash escapes must come back as typed, not be taken for
        // the stored form of raw bytes.
        writesetting(QStringLiteral("adv1"), QStringLiteral("1/tool \\x80 \\xff"));
        useSettingsFile(iniPath());
        QCOMPARE(nativeName(readsetting(QStringLiteral("extractdir"))), QByteArray("/data/\xff\xc3(caf\xc3\xa9)\xed\xb3\xbf"));
        QCOMPARE(readsetting(QStringLiteral("adv1")), QStringLiteral("1/tool \\x80 \\xff"));
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
        QVERIFY(QByteArrayView(readRaw(iniPath())).isValidUtf8());
    }

    void unreadableStoreIsNotReplacedAndReportedOnce()
    {
        // A folder where the file should be cannot be read, even by root.
        QDir().mkpath(iniPath());
        useSettingsFile(iniPath());
        int reports = 0;
        // The reporter counts its calls; two failed writes below must give exactly one report.
        settingsStore().setWriteFailureReporter([&reports](const QString&) { ++reports; });
        // A store that cannot be read gives the default.
        QCOMPARE(readsetting(QStringLiteral("maskcol"), QStringLiteral("13")), QStringLiteral("13"));
        QVERIFY(!settingsStore().setValue(QStringLiteral("Startup"), QStringLiteral("maskcol"), QStringLiteral("2")));
        writesetting(QStringLiteral("maskcol"), QStringLiteral("3"));
        QCOMPARE(reports, 1);
        // The folder is still there, so the failed writes did not remove what sits at the file's
        // path.
        QVERIFY(QFileInfo(iniPath()).isDir());
    }

    void wrongFormsCountAsAbsent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QString() << 13;
        QTest::newRow("in range") << "4" << 4;
        QTest::newRow("not a number") << "red" << 13;
        QTest::newRow("empty") << "" << 13;
        // Out-of-range numbers are clamped rather than treated as absent: 99 gives 15 and -3 gives
        // 0.
        QTest::newRow("too large") << "99" << 15;
        QTest::newRow("negative") << "-3" << 0;
    }

    void wrongFormsCountAsAbsent()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        if (!stored.isNull())
            writesetting(QStringLiteral("maskcol"), stored);
        // The cases show 13 as the default for absent or unparsable values and 0 to 15 as the
        // range.
        QCOMPARE(settingInt(QStringLiteral("maskcol"), 13, 0, 15), expected);
    }

    void filterChoicesByCharacter()
    {
        // Character 0 is the all flag and character k + 1 turns on extension k, so ones at
        // positions 1 and 6 give extensions 0 and 5.
        FilterChoices c = filterChoicesFromSetting(QStringLiteral("0100001000000"));
        QVERIFY(!c.all);
        QVERIFY(c.extensions[0] && c.extensions[5]);
        QCOMPARE(std::count(c.extensions.begin(), c.extensions.end(), true), 2);
        // Characters that are not '1' turn nothing on, and the string may be shorter than the full
        // set.
        FilterChoices junk = filterChoicesFromSetting(QStringLiteral("abc"));
        QVERIFY(!junk.all);
        QCOMPARE(std::count(junk.extensions.begin(), junk.extensions.end(), true), 0);
        QVERIFY(filterChoicesFromSetting(QStringLiteral("1")).all);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
