// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "faults.h"
#include "nativenames.h"
#include "settingsstore.h"
#include "settingvalues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fern;

// Tests for SettingsStore and the readsetting, writesetting and settingInt helpers. Every test
// uses one INI path inside a QTemporaryDir that lives as long as the test object.
class TestSettingsStore : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Both the global store and the raw-file helpers use this path. init deletes its whole cfg
    // tree before each test.
    QString iniPath() const { return dir.filePath(QStringLiteral("cfg/fernscope/fernscope.ini")); }
    // Writes exact bytes, creating folders first, so a test can plant damaged or unusual content
    // that the store's own writer would not produce. Truncate replaces any earlier content
    // completely.
    void writeRaw(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(iniPath()).absolutePath());
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be opened reads as an empty array, so comparing with a missing file needs
    // no separate existence check.
    QByteArray readRaw(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString folder() const { return QFileInfo(iniPath()).absolutePath(); }
    // Hidden and system entries are included, so a leftover temporary file would show up in
    // comparisons with the expected list.
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Uses lstat, so for a symlink it reports the link itself. Tests compare st_ino to show a file
    // was kept in place rather than swapped in by a rename. If lstat fails, the result stays
    // zero-filled.
    static struct stat statOf(const QString& path)
    {
        struct stat st {};
        ::lstat(nativeName(path).constData(), &st);
        return st;
    }

private slots:
    // Runs before every test: it removes the cfg tree and points the global store at the path
    // again, so each test starts without a settings file.
    void init()
    {
        QDir(dir.filePath(QStringLiteral("cfg"))).removeRecursively();
        useSettingsFile(iniPath());
    }

    // An absent key yields the given default. A key written as empty reads back empty, not as the
    // default.
    void absentGivesDefaultEmptyStaysEmpty()
    {
        QCOMPARE(readsetting(QStringLiteral("peditor")), QString());
        QCOMPARE(readsetting(QStringLiteral("peditor"), QStringLiteral("paint")), QStringLiteral("paint"));
        writesetting(QStringLiteral("peditor"), QString());
        QCOMPARE(readsetting(QStringLiteral("peditor"), QStringLiteral("paint")), QString());
    }

    // Section and key names match without regard to case. FILTERS under startup is read as
    // filters, and writing Filters updates that entry. The STARTUP read also shows that
    // readsetting uses the Startup section.
    void namesMatchWithoutCase()
    {
        settingsStore().setValue(QStringLiteral("startup"), QStringLiteral("FILTERS"), QStringLiteral("0100000100000"));
        QCOMPARE(readsetting(QStringLiteral("filters"), QStringLiteral("1")), QStringLiteral("0100000100000"));
        writesetting(QStringLiteral("Filters"), QStringLiteral("1"));
        QCOMPARE(settingsStore().value(QStringLiteral("STARTUP"), QStringLiteral("filters")), QStringLiteral("1"));
        // One entry, not two spellings of it.
        QCOMPARE(readRaw(iniPath()).toLower().count("filters="), 1);
    }

    // The value mixes a slash, quotes, a backslash, an equals sign, CR and LF, and non-ASCII text,
    // all of which INI syntax could misread. It must read back unchanged after the store is opened
    // again. The folder must then hold only the INI file and its lock file.
    void writeIsDurableAndLeavesNoTemporaryFile()
    {
        const QString tricky = QStringLiteral("1/\"/opt/my tools/qv\" -x \\ a=b\r\nzweite Zeile ü");
        writesetting(QStringLiteral("adv1"), tricky);
        writesetting(QStringLiteral("maskcol"), QStringLiteral("13"));
        useSettingsFile(iniPath());  // a later run
        QCOMPARE(readsetting(QStringLiteral("adv1")), tricky);
        QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("13"));
        QCOMPARE(folderEntries(), (QStringList{"fernscope.ini", "fernscope.ini.lock"}));
    }

    // A second SettingsStore on the same path acts as another process. The global store must read
    // back 7 afterwards rather than the 5 it wrote itself.
    void seesWritesOfAnotherProcess()
    {
        writesetting(QStringLiteral("maxpsize"), QStringLiteral("5"));
        SettingsStore other(iniPath());
        QVERIFY(other.setValue(QStringLiteral("Startup"), QStringLiteral("maxpsize"), QStringLiteral("7")));
        QCOMPARE(readsetting(QStringLiteral("maxpsize")), QStringLiteral("7"));
    }

    // Each row is content the store must report as Damaged. survivor names a key that must still
    // read back as 7 from the part that parses.
    void damagedFileIsSalvagedAndKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("survivor");  // a key that must still read back, or empty
        QTest::newRow("truncated mid-line") << QByteArray("[Startup]\nmaskcol=7\npeditor=gi") << "maskcol";
        // Explicit lengths keep embedded NUL bytes that would otherwise end the C string literal
        // early.
        QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << "";
        QTest::newRow("invalid utf-8 line") << QByteArray("[Startup]\nmaskcol=7\n\xc3\x28=\xff\n") << "maskcol";
        // With the section header left unclosed, not even maskcol is expected to survive.
        QTest::newRow("unclosed section") << QByteArray("[Startup\nmaskcol=7\n") << "";
        QTest::newRow("nul byte") << QByteArray("[Startup]\nmaskcol=7\n\0\0", 22) << "maskcol";
    }

    // Reopening the planted file must report Damaged. A read falls back to defaults for missing
    // keys. The first write must first keep the original bytes at salvagePath and then write a
    // sound file, which opens as Ok afterwards.
    void damagedFileIsSalvagedAndKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, survivor);
        writeRaw(bytes);
        useSettingsFile(iniPath());
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Damaged);
        if (!survivor.isEmpty())
            QCOMPARE(readsetting(survivor), QStringLiteral("7"));
        QCOMPARE(readsetting(QStringLiteral("startmin"), QStringLiteral("0")), QStringLiteral("0"));
        writesetting(QStringLiteral("startmin"), QStringLiteral("1"));
        // The damaged bytes were kept aside before the store was replaced.
        QCOMPARE(readRaw(settingsStore().salvagePath()), bytes);
        useSettingsFile(iniPath());
        QCOMPARE(readsetting(QStringLiteral("startmin")), QStringLiteral("1"));
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
    }

    void largeFilesAreReadWhole()
    {
        // Far beyond what settings need, but every line is read and nothing is thrown away.
        QByteArray bytes = "[Startup]\nmaskcol=7\n";
        // Each comment line is 2 + 98 + 1 = 101 bytes. The loop stops at the first size of at
        // least 5242880, and a key follows it. Reading that key back shows the reader did not stop
        // short of the end.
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
        const QList<QByteArray> damages{big, QByteArray("[Startup]\nmaskcol=8\n[cut", 24),
                                        QByteArray("\xff\xfe\0binary", 9)};
        // Copies of damaged files are numbered: .damaged, then .damaged.1, then .damaged.2. Each
        // new damage must take the next free name.
        const QStringList copies{iniPath() + ".damaged", iniPath() + ".damaged.1", iniPath() + ".damaged.2"};
        for (int i = 0; i < damages.size(); ++i) {
            writeRaw(damages[i]);
            // Damage 1 is written while the store from damage 0 stays open. That store must notice
            // the changed file on its next access, not only when it is opened.
            if (i != 1)
                useSettingsFile(iniPath());  // the second damage is found by the same store
            QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Damaged);
            if (i == 0) {
                QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("7"));
                QCOMPARE(readsetting(QStringLiteral("peditor")), QStringLiteral("gimp"));
            }
            writesetting(QStringLiteral("startmin"), QString::number(i));
            QCOMPARE(settingsStore().salvagePath(), copies[i]);
            // After each write, every earlier copy must still hold its own damaged bytes.
            for (int k = 0; k <= i; ++k)
                QVERIFY2(readRaw(copies[k]) == damages[k], qPrintable(copies[k]));
            QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
        }
        // Three damages must leave exactly three copies.
        QVERIFY(!QFile::exists(iniPath() + ".damaged.3"));
    }

    void fileNamesKeepTheirBytes()
    {
        // A folder whose name is not UTF-8 is stored so that it comes back byte for byte,
        // in a file that stays valid UTF-8.
        const QString folder = fromNativeName(QByteArray("/data/\xff\xc3(caf\xc3\xa9)\xed\xb3\xbf"));
        writesetting(QStringLiteral("extractdir"), folder);
        // This value holds literal backslash-x text, and it must read back as exactly that text.
        writesetting(QStringLiteral("adv1"), QStringLiteral("1/tool \\x80 \\xff"));
        useSettingsFile(iniPath());
        QCOMPARE(nativeName(readsetting(QStringLiteral("extractdir"))), QByteArray("/data/\xff\xc3(caf\xc3\xa9)\xed\xb3\xbf"));
        QCOMPARE(readsetting(QStringLiteral("adv1")), QStringLiteral("1/tool \\x80 \\xff"));
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
        // The whole file must stay valid UTF-8 even though one stored name was not.
        QVERIFY(QByteArrayView(readRaw(iniPath())).isValidUtf8());
    }

    void unreadableStoreIsNotReplacedAndReportedOnce()
    {
        // A folder where the file should be cannot be read, even by root.
        QDir().mkpath(iniPath());
        useSettingsFile(iniPath());
        int reports = 0;
        settingsStore().setWriteFailureReporter([&reports](const QString&) { ++reports; });
        QCOMPARE(readsetting(QStringLiteral("maskcol"), QStringLiteral("13")), QStringLiteral("13"));
        // Both this setValue and the writesetting that follows fail, yet only one report is
        // expected in total.
        QVERIFY(!settingsStore().setValue(QStringLiteral("Startup"), QStringLiteral("maskcol"), QStringLiteral("2")));
        writesetting(QStringLiteral("maskcol"), QStringLiteral("3"));
        QCOMPARE(reports, 1);
        // The folder must still be there: a store that cannot be read is never replaced.
        QVERIFY(QFileInfo(iniPath()).isDir());
    }

    // A write that fails part way leaves the file exactly as it was, is reported once with
    // its reason, and keeps the value in memory until a later write gets it into the file.
    void aFailedWriteLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("reason");
        // Damaged and larger than a disk with room for 1 KB: keeping its copy aside fails.
        QByteArray damaged = "[Startup]\nmaskcol=7\n";
        // Filler lines are added until the size reaches 4096, which is past the 1024-byte limit
        // set below.
        while (damaged.size() < 4096)
            damaged += "a line that is no setting\n";
        QTest::newRow("keeping a damaged file aside") << damaged << "could not be kept aside";
        // Sound, but the new contents do not fit: the atomic write fails.
        QTest::newRow("the atomic write") << "[Startup]\nmaskcol=7\nadv1=" + QByteArray(3000, 'x') + "\n"
                                          << errorFromErrno(EFBIG).description();
    }
    void aFailedWriteLeavesTheFileAsItWas()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, reason);
        writeRaw(before);
        // The inode recorded here is checked at the end to show the file was never swapped out.
        const ino_t inode = statOf(iniPath()).st_ino;
        useSettingsFile(iniPath());
        QStringList reports;
        settingsStore().setWriteFailureReporter([&reports](const QString& m) { reports << m; });
        QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("7"));
        {
            // The limit applies only inside this block. Both setValue calls must fail, and the
            // second must not add a second report.
            test::FileSizeLimit disk(1024);
            QVERIFY(!settingsStore().setValue(QStringLiteral("Startup"), QStringLiteral("startmin"), QStringLiteral("1")));
            QVERIFY(!settingsStore().setValue(QStringLiteral("Startup"), QStringLiteral("usemask"), QStringLiteral("1")));
        }
        QCOMPARE(reports.size(), 1);
        // The one report must start with the fixed prefix and contain the reason of this row.
        QVERIFY2(reports[0].startsWith(QStringLiteral("Settings could not be saved: ")) && reports[0].contains(reason),
                 qPrintable(reports[0]));
        // After the failed writes, the bytes, the inode and the folder listing are all unchanged,
        // and a value that failed to save still reads back from memory.
        QCOMPARE(readRaw(iniPath()), before);
        QCOMPARE(statOf(iniPath()).st_ino, inode);
        QCOMPARE(folderEntries(), (QStringList{"fernscope.ini", "fernscope.ini.lock"}));
        QCOMPARE(readsetting(QStringLiteral("startmin")), QStringLiteral("1"));
        // With room again, the next write brings every value this run set.
        writesetting(QStringLiteral("maxpsize"), QStringLiteral("9"));
        useSettingsFile(iniPath());
        for (const char* k : {"startmin", "usemask"})
            QCOMPARE(readsetting(QString::fromLatin1(k)), QStringLiteral("1"));
        QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("7"));
        QCOMPARE(readsetting(QStringLiteral("maxpsize")), QStringLiteral("9"));
        // A copy may or may not have been made; if there is one, it must equal the original bytes.
        if (QFile::exists(iniPath() + ".damaged"))
            QCOMPARE(readRaw(iniPath() + ".damaged"), before);
    }

    // The store's folder cannot be made: nothing is created, the reason is reported, the
    // value lives on in memory. Run by a user whom a folder's mode binds.
    void aFolderThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file in its place") << "file" << errorFromErrno(ENOTDIR).description();
        QTest::newRow("a parent the user may not write") << "read-only" << errorFromErrno(EACCES).description();
    }
    void aFolderThatCannotBeMade()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        // Each row gets its own temporary folder, so the blocked cfg from one row does not reach
        // the next.
        QTemporaryDir where;
        const QString parent = where.filePath("cfg");
        // "file" puts a regular file where the folder cfg should be, expecting ENOTDIR.
        // "read-only" makes cfg a folder and later gives it mode 0555, expecting EACCES.
        if (how == "file")
            QVERIFY(QFile(parent).open(QIODevice::WriteOnly));
        else
            QVERIFY(QDir().mkpath(parent));
        const QString path = parent + "/fernscope/fernscope.ini";
        QVERIFY(test::handToUnprivileged(where.path()));
        if (how == "read-only")
            QCOMPARE(::chmod(QFile::encodeName(parent).constData(), 0555), 0);
        // The lambda returns an empty string when everything holds, or text naming the first check
        // that failed. That text is compared outside, after the mode is restored.
        const QString outcome = test::runUnprivileged([&]() -> QString {
            SettingsStore store(path);
            QStringList reports;
            store.setWriteFailureReporter([&reports](const QString& m) { reports << m; });
            if (store.setValue(QStringLiteral("Startup"), QStringLiteral("maskcol"), QStringLiteral("3")))
                return QStringLiteral("the write succeeded");
            // The second write must fail without a report of its own, yet its value 4 must still
            // be readable in memory.
            store.setValue(QStringLiteral("Startup"), QStringLiteral("maskcol"), QStringLiteral("4"));
            if (store.value(QStringLiteral("Startup"), QStringLiteral("maskcol")) != QStringLiteral("4"))
                return QStringLiteral("the value was not kept");
            // The report must name the folder that could not be made, parent/fernscope, followed
            // by the reason text of this row.
            const QString expected = QStringLiteral("Settings could not be saved: cannot create the folder ") +
                                     parent + QStringLiteral("/fernscope: ") + reason;
            if (reports != QStringList{expected})
                return QStringLiteral("reported: ") + reports.join(u'|');
            return QString();
        });
        ::chmod(QFile::encodeName(parent).constData(), 0755);
        QCOMPARE(outcome, QString());
        // The failed attempts must not have left a partial folder.
        QVERIFY(!QFileInfo::exists(parent + "/fernscope"));
    }

    // Far past the read limit, a store is kept aside under a second name, not copied: a
    // sparse 200 MB file would otherwise become 200 MB of disk. What could be read survives.
    void aStorePastTheLimitIsKeptAsideUncopied()
    {
        writeRaw("[Startup]\nmaskcol=7\n");
        // 200 MiB, far past any size that largeFilesAreReadWhole reads.
        const qint64 size = 200 * 1024 * 1024;
        // Growing the file with resize leaves a hole, so few blocks are actually allocated.
        QVERIFY(QFile::resize(iniPath(), size));
        const struct stat before = statOf(iniPath());
        // st_blocks counts 512-byte units. Under 1 MiB allocated means a copy would be noticed if
        // it filled in the hole.
        QVERIFY(qint64(before.st_blocks) * 512 < 1024 * 1024);  // sparse, or this proves nothing
        useSettingsFile(iniPath());
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Damaged);
        QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("7"));
        writesetting(QStringLiteral("startmin"), QStringLiteral("1"));
        QCOMPARE(settingsStore().salvagePath(), iniPath() + ".damaged");
        const struct stat aside = statOf(iniPath() + ".damaged");
        // The file at .damaged has the inode the store had, so it was renamed aside rather than
        // copied. Its size is unchanged and it is still sparse.
        QCOMPARE(aside.st_ino, before.st_ino);
        QCOMPARE(qint64(aside.st_size), size);
        QVERIFY(qint64(aside.st_blocks) * 512 < 1024 * 1024);
        // The new file holds only the key read from the front of the old one, plus the new write.
        QCOMPARE(readRaw(iniPath()), QByteArray("[Startup]\nmaskcol=7\nstartmin=1\n"));
        useSettingsFile(iniPath());
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
    }

    // A store that is a symbolic link (kept in a folder of dotfiles, say) stays a link: the
    // file it names is replaced. A loop of links is nothing to read or replace.
    void aStoreThatIsALink_data()
    {
        QTest::addColumn<QByteArray>("target");  // the linked file's bytes; null: none
        QTest::addColumn<bool>("loop");
        QTest::newRow("to a sound file") << QByteArray("[Startup]\nmaskcol=7\n") << false;
        QTest::newRow("to a damaged file") << QByteArray("[Startup]\nmaskcol=7\n[cut") << false;
        QTest::newRow("dangling") << QByteArray() << false;
        QTest::newRow("a loop") << QByteArray() << true;
    }
    void aStoreThatIsALink()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, loop);
        QVERIFY(QDir().mkpath(folder()));
        // The real file lives in a sibling folder, and the link at the INI path points to it by
        // the relative path "../dotfiles/fernscope.ini".
        const QString real = dir.filePath("cfg/dotfiles/fernscope.ini");
        QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
        if (!target.isNull()) {
            QFile f(real);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(target);
        }
        // For the loop row, fernscope.ini points to fernscope.ini.other, which points back to
        // fernscope.ini.
        const QByteArray linkTo = loop ? QByteArray("fernscope.ini.other") : QByteArray("../dotfiles/fernscope.ini");
        QCOMPARE(::symlink(linkTo.constData(), nativeName(iniPath()).constData()), 0);
        if (loop)
            QCOMPARE(::symlink("fernscope.ini", nativeName(iniPath() + ".other").constData()), 0);
        useSettingsFile(iniPath());
        QStringList reports;
        settingsStore().setWriteFailureReporter([&reports](const QString& m) { reports << m; });
        const bool written =
            settingsStore().setValue(QStringLiteral("Startup"), QStringLiteral("startmin"), QStringLiteral("1"));
        QCOMPARE(written, !loop);
        // After a write, the path must still be a link with the same target; only the file it
        // points to may change.
        QCOMPARE(QFileInfo(iniPath()).symLinkTarget(), QFileInfo(dir.filePath("cfg") + "/" +
                                                                 (loop ? "fernscope/fernscope.ini.other"
                                                                       : "dotfiles/fernscope.ini"))
                                                           .absoluteFilePath());
        if (loop) {
            QCOMPARE(reports.size(), 1);
            QVERIFY2(reports[0].contains(QStringLiteral("cannot be read, so it is not replaced")), qPrintable(reports[0]));
            QVERIFY(QFileInfo(iniPath() + ".other").isSymLink());
            return;
        }
        QCOMPARE(reports, QStringList());
        // The sound and damaged rows both start with the maskcol line, so kept is "maskcol=7\n".
        // The dangling row has no target, so kept is empty and the new file holds just startmin.
        const QByteArray kept = target.startsWith("[Startup]\nmaskcol=7\n") ? "maskcol=7\n" : "";
        QCOMPARE(readRaw(real), "[Startup]\n" + kept + "startmin=1\n");
        // For the damaged row, the copy sits beside the link in the fernscope folder, not beside
        // the real file.
        if (target.endsWith("[cut"))
            QCOMPARE(readRaw(iniPath() + ".damaged"), target);
    }

    // A store without its owner's write permission is the user's "leave it": it is not
    // replaced (a rename would ignore its mode), and that is reported once. The rule is the
    // mode, so root, who may write anything, keeps to it too.
    void aReadOnlyStoreIsLeftAndReportedOnce_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("its owner, a user") << true;
        QTest::newRow("whoever runs the test") << false;
    }
    void aReadOnlyStoreIsLeftAndReportedOnce()
    {
        QFETCH(bool, unprivileged);
        const QByteArray before = "[Startup]\nmaskcol=7\n";
        writeRaw(before);
        // Mode 0444 clears the owner's write bit, and the store must take that as a file not to
        // replace.
        QCOMPARE(::chmod(nativeName(iniPath()).constData(), 0444), 0);
        const ino_t inode = statOf(iniPath()).st_ino;
        if (unprivileged) {
            QVERIFY(test::handToUnprivileged(dir.filePath("cfg")));
            // Mode 0711 on the top temporary folder lets another user pass through it into cfg
            // without being able to list it.
            QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);  // a way in
        }
        const QString path = iniPath();
        // The same body runs for both rows. Both writes must be refused, value 2 must stay in
        // memory, and exactly one report with this exact text must be made.
        auto body = [path]() -> QString {
            SettingsStore store(path);
            QStringList reports;
            store.setWriteFailureReporter([&reports](const QString& m) { reports << m; });
            for (const char* v : {"1", "2"}) {
                if (store.setValue(QStringLiteral("Startup"), QStringLiteral("maskcol"), QString::fromLatin1(v)))
                    return QStringLiteral("the store was written");
            }
            if (store.value(QStringLiteral("Startup"), QStringLiteral("maskcol")) != QStringLiteral("2"))
                return QStringLiteral("the value was not kept");
            const QString expected = QStringLiteral("Settings could not be saved: the settings file ") + path +
                                     QStringLiteral(" is read-only, so it is not replaced");
            return reports == QStringList{expected} ? QString() : QStringLiteral("reported: ") + reports.join(u'|');
        };
        QCOMPARE(unprivileged ? test::runUnprivileged(body) : body(), QString());
        QCOMPARE(readRaw(iniPath()), before);
        QCOMPARE(statOf(iniPath()).st_ino, inode);
        // The mode bits must still be 0444, so the file was neither rewritten nor given a
        // different mode.
        QCOMPARE(statOf(iniPath()).st_mode & 07777, mode_t(0444));
    }

    // Two running programs, each setting its own keys many times at once: every key each
    // one set, and the last value of each, is in the file afterwards.
    void twoProgramsKeepEachOthersKeys()
    {
        writesetting(QStringLiteral("maskcol"), QStringLiteral("7"));
        constexpr int rounds = 60;
        // A pipe acts as a start gate: each child blocks reading it until the parent closes both
        // ends, and then read returns 0.
        int gate[2];
        QCOMPARE(::pipe(gate), 0);
        const QString path = iniPath();
        QList<pid_t> children;
        for (const char* name : {"a", "b"}) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(gate[1]);
                char c;
                // The read is repeated only when a signal interrupts it; end of file or any other
                // result ends the wait.
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
                }
                SettingsStore store(path);
                bool ok = true;
                const QString key = QString::fromLatin1(name);
                for (int i = 0; i < rounds; ++i) {
                    // Writing "&& ok" after the call makes every setValue run even after an
                    // earlier failure. Each child writes keys a0 to a59 (or b0 to b59) once each.
                    ok = store.setValue(QStringLiteral("Startup"), key + QString::number(i), QString::number(i)) && ok;
                    // The shared key is written in every round, so its last value is rounds - 1,
                    // which is 59.
                    ok = store.setValue(QStringLiteral("Startup"), key, QString::number(i)) && ok;
                }
                ::_exit(ok ? 0 : 1);
            }
            children << child;
        }
        ::close(gate[0]);
        ::close(gate[1]);  // both start together
        // waitpid is retried only when a signal interrupts it. Each child must exit with 0, which
        // it does only if every one of its setValue calls returned true.
        for (pid_t child : children) {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Reopening the file must find maskcol from before the fork, each child's 60 numbered
        // keys, and 59 under both a and b.
        useSettingsFile(iniPath());
        QCOMPARE(settingsStore().fileState(), SettingsStore::FileState::Ok);
        QCOMPARE(readsetting(QStringLiteral("maskcol")), QStringLiteral("7"));
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("b")}) {
            QCOMPARE(readsetting(key), QString::number(rounds - 1));
            for (int i = 0; i < rounds; ++i)
                QCOMPARE(readsetting(key + QString::number(i)), QString::number(i));
        }
    }

    // settingInt is called with default 13 and range 0 to 15. Each stored form reads either as its
    // number or as the default.
    void wrongFormsCountAsAbsent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QString() << 13;
        QTest::newRow("in range") << "4" << 4;
        QTest::newRow("not a number") << "red" << 13;
        QTest::newRow("empty") << "" << 13;
        // Blanks around a number are allowed, while "4.5" and "4x" read as the default.
        QTest::newRow("padded") << " 4 " << 4;
        // 15 is the upper bound and counts as in range, while 16 just past it reads as the
        // default.
        QTest::newRow("edges") << "15" << 15;
        // Out of range reads as absent, not as the nearest valid value.
        QTest::newRow("too large") << "99" << 13;
        QTest::newRow("just too large") << "16" << 13;
        QTest::newRow("negative") << "-3" << 13;
        QTest::newRow("fraction") << "4.5" << 13;
        QTest::newRow("number then text") << "4x" << 13;
    }

    void wrongFormsCountAsAbsent()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // The absent row writes nothing, so it tests a key that is missing, unlike the empty row,
        // which stores "".
        if (!stored.isNull())
            writesetting(QStringLiteral("maskcol"), stored);
        QCOMPARE(settingInt(QStringLiteral("maskcol"), 13, 0, 15), expected);
    }

    void filterChoicesByCharacter()
    {
        // "0100001000000" has '1' at positions 1 and 6, and the expected flags are extensions[0]
        // and [5]. So position 0 is the all flag, and position n feeds extensions[n - 1].
        FilterChoices c = filterChoicesFromSetting(QStringLiteral("0100001000000"));
        QVERIFY(!c.all);
        QVERIFY(c.extensions[0] && c.extensions[5]);
        QCOMPARE(std::count(c.extensions.begin(), c.extensions.end(), true), 2);
        // A string without any '1' selects neither all nor any extension.
        FilterChoices junk = filterChoicesFromSetting(QStringLiteral("abc"));
        QVERIFY(!junk.all);
        QCOMPARE(std::count(junk.extensions.begin(), junk.extensions.end(), true), 0);
        // The single character "1" sets all.
        QVERIFY(filterChoicesFromSetting(QStringLiteral("1")).all);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
