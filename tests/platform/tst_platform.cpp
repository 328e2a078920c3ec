// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "drives.h"
#include "filepattern.h"
#include "fileservices.h"
#include "programstarter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>

using namespace fern;

// Each private slot is one QtTest test; a slot named X_data adds rows, and QTest runs X once per
// row, with QFETCH reading that row's columns by name.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // Each row gives an errno value and the application number and description that errorFromErrno
    // is expected to produce for it.
    void errnoMapsToClassicNumbers_data()
    {
        QTest::addColumn<int>("errnoValue");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::newRow("ENOENT") << ENOENT << 53 << "File not found";
        QTest::newRow("EACCES") << EACCES << 70 << "Permission denied";
        QTest::newRow("ENOSPC") << ENOSPC << 61 << "Disk full";
        QTest::newRow("EIO") << EIO << 57 << "Device I/O error";
        QTest::newRow("ENOMEDIUM") << ENOMEDIUM << 68 << "Device unavailable";
        QTest::newRow("ENOTDIR") << ENOTDIR << 76 << "Path not found";
    }
    void errnoMapsToClassicNumbers()
    {
        QFETCH(int, errnoValue);
        QFETCH(int, number);
        QFETCH(QString, description);
        AppError e = errorFromErrno(errnoValue);
        QCOMPARE(e.number(), number);
        QCOMPARE(e.description(), description);
    }

    // The full error text joins its three parts with carriage returns, not newlines. AppError
    // built from a bare number also carries a description, including numbers that no errno row
    // uses, such as 481 and 32755.
    void standardErrorTextUsesCarriageReturns()
    {
        QCOMPARE(standardErrorText(AppError(68)),
                 QStringLiteral("An Error has occurred.\rNumber :68\rDescription: Device unavailable"));
        QCOMPARE(AppError(481).description(), QStringLiteral("Invalid picture"));
        QCOMPARE(AppError(32755).description(), QStringLiteral("Cancel was selected"));
    }

    // splitCommandLine only cuts an entry into words. Runs of blanks count as one separator.
    // Double quotes or a backslash keep a blank inside a word. Single quotes keep a backslash as
    // text. An entry of blanks alone yields an empty list.
    void commandLineSplitsWithoutAShell_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << "gimp" << QStringList{"gimp"};
        QTest::newRow("arguments") << "gimp  -n   -s" << QStringList{"gimp", "-n", "-s"};
        QTest::newRow("double quotes") << "\"/opt/my tools/qv\" -x" << QStringList{"/opt/my tools/qv", "-x"};
        QTest::newRow("single quotes keep backslash") << "'a\\b' c" << QStringList{"a\\b", "c"};
        // Semicolons, the tilde, $( ) and the pipe sign come back as ordinary word text, so an
        // entry can neither chain commands nor expand anything.
        QTest::newRow("shell syntax is text") << "ed; rm -rf ~ $(x) |y" << QStringList{"ed;", "rm", "-rf", "~", "$(x)", "|y"};
        QTest::newRow("escaped blank") << "my\\ editor" << QStringList{"my editor"};
        QTest::newRow("empty") << "   " << QStringList{};
    }
    void commandLineSplitsWithoutAShell()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, words);
        QCOMPARE(splitCommandLine(entry), words);
    }

    // Patterns are parts separated by semicolons. The a.jpg row shows that the empty part before a
    // leading semicolon matches nothing. A wholly empty pattern, by contrast, matches every name.
    void patternMatching_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        // "*.*" matches a name without any dot, so it selects every name rather than requiring an
        // extension.
        QTest::newRow("all, no dot") << "*.*" << "README" << true;
        QTest::newRow("case folded") << ";*.BMP;*.GIF" << "photo.bmp" << true;
        QTest::newRow("second part") << ";*.BMP;*.GIF" << "a.Gif" << true;
        QTest::newRow("no part matches") << ";*.BMP;*.GIF" << "a.jpg" << false;
        // The match must cover the whole name, so a trailing ".bak" defeats "*.ico".
        QTest::newRow("extension must end") << "*.ico" << "a.ico.bak" << false;
        QTest::newRow("question mark") << "a?c.txt" << "abc.txt" << true;
        QTest::newRow("question needs a char") << "a?c.txt" << "ac.txt" << false;
        QTest::newRow("user extra") << ";*.BMP;*.sys;*.ttf;" << "font.TTF" << true;
        QTest::newRow("empty pattern is all") << "" << "x" << true;
        // The eight stars with a final 'b' give a matcher that retries every split of 200 letters
        // a huge number of tries. The row finishes in reasonable time only if matching avoids
        // that; the result must be false, since no 'b' occurs.
        QTest::newRow("many stars do not blow up") << "*a*a*a*a*a*a*a*a*b" << QString(200, u'a') << false;
    }
    void patternMatching()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(FilePattern(pattern).matches(name), matches);
    }

    // The table is in the /proc/mounts layout: device, mount point, type, options, then two
    // numbers. The expected list keeps the ext4, vfat and nfs4 mounts. It drops sysfs, proc, tmpfs
    // and cgroup2, skips the malformed last line, and turns the octal escape \040 in a mount point
    // into a space.
    void drivesFromMountTable()
    {
        const QByteArray mounts = "sysfs /sys sysfs rw 0 0\n"
                                  "proc /proc proc rw 0 0\n"
                                  "/dev/sda1 / ext4 rw 0 0\n"
                                  "tmpfs /run tmpfs rw 0 0\n"
                                  "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
                                  "server:/export /mnt/nfs nfs4 rw 0 0\n"
                                  "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                                  "garbage\n";
        QStringList drives = drivesFromMounts(mounts);
        QCOMPARE(drives, (QStringList{"/", "/media/usb stick", "/mnt/nfs"}));
        // driveOfPath must match on whole path components: "/media/usb sticky" shares every
        // character of "/media/usb stick" but is not inside it, so it falls back to "/".
        QCOMPARE(driveOfPath("/media/usb stick/photos", drives), QStringLiteral("/media/usb stick"));
        QCOMPARE(driveOfPath("/media/usb sticky", drives), QStringLiteral("/"));
        QCOMPARE(driveOfPath("/home/u", drives), QStringLiteral("/"));
    }

    // A mount point that does not exist must throw AppError 68, the number the errno table pairs
    // with "Device unavailable".
    void vanishedDriveIsUnavailable()
    {
        try {
            checkDriveReadable(QStringLiteral("/no/such/mount/point"));
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), 68);
        }
    }

    void listingKeepsSpecialFilesButNoHiddenOnesNorFolders()
    {
        QTemporaryDir dir;
        // "..." and ".x.bmp" start with a dot, so they test that any dot-named file counts as
        // hidden, even one that matches a pattern.
        for (const char* n : {"b.txt", "A.bmp", ".hidden", ".x.bmp", "c.BMP", "..."}) {
            QFile f(dir.filePath(QString::fromLatin1(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QVERIFY(QDir(dir.path()).mkdir(".git"));
        // A symlink to a folder under a dot name, and a fifo made with mode 0600, cover entries
        // that are neither regular files nor plain folders.
        QVERIFY(QFile::link(dir.filePath("sub"), dir.filePath(".link")));
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600) == 0);
        // The expected listing holds regular files and the fifo, without dot-named entries or
        // folders, in the order shown.
        QCOMPARE(listFiles(dir.path(), FilePattern()), (QStringList{"A.bmp", "b.txt", "c.BMP", "pipe"}));
        QCOMPARE(listFiles(dir.path(), FilePattern(";*.BMP")), (QStringList{"A.bmp", "c.BMP"}));
        // Only "sub" is listed: ".git" and ".link" both start with a dot.
        QCOMPARE(listFolders(dir.path()), QStringList{"sub"});
        // A fifo carries the System attribute, and a dot name carries Hidden.
        QCOMPARE(fileAttributes(dir.filePath("pipe")) & attr::System, attr::System);
        QCOMPARE(fileAttributes(dir.filePath(".hidden")) & attr::Hidden, attr::Hidden);
        QVERIFY(::chmod(QFile::encodeName(dir.filePath("b.txt")).constData(), 0444) == 0);
        // Mode 0444 must give ReadOnly and no other attribute bit, since the whole value is
        // compared.
        QCOMPARE(fileAttributes(dir.filePath("b.txt")), attr::ReadOnly);
        // A folder that does not exist throws AppError rather than giving an empty list.
        QVERIFY_THROWS_EXCEPTION(AppError, listFiles(dir.filePath("gone"), FilePattern()));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
