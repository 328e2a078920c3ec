// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "atomicfile.h"
#include "faults.h"
#include "fixtures.h"
#include "icoreader.h"
#include "picture.h"
#include "picturewriters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

// The folder dir is shared by every slot and removed when the test object is destroyed. Slots that
// must see an empty folder, or must count the entries left in one, make their own folder, where.
class TestWriters : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void icoRoundTripsExactly()
    {
        IconImage icon;
        icon.color = patternImage(32, 32).convertToFormat(QImage::Format_ARGB32);
        icon.mask = QImage(32, 32, QImage::Format_Grayscale8);
        icon.mask.fill(0);
        // The left 8 columns are masked (255) and their colour is set to zero, so the round trip
        // is checked only where the colour matters.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 8; ++x) {
                icon.mask.setPixel(x, y, 255);
                icon.color.setPixel(x, y, 0);
            }
        const QString path = dir.filePath("round.ico");
        writeIcoFile(icon, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The size is a 6-byte header, one 16-byte directory entry, a 40-byte bitmap header, 32 x
        // 32 x 4 colour bytes, and a 1-bit mask of 32 rows at 4 bytes each: 4286 bytes in all.
        QCOMPARE(bytes.size(), 6 + 16 + 40 + 32 * 32 * 4 + 32 * 4);
        auto back = readIcoFile(ByteView(bytes.constData(), size_t(bytes.size())));
        QVERIFY(back);
        QCOMPARE(back->bitCount, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The mask must be set exactly where x < 8; colour is compared only in the
                // unmasked columns, ignoring alpha.
                QCOMPARE(back->mask.pixelColor(x, y).red() != 0, x < 8);
                if (x >= 8)
                    QCOMPARE(back->color.pixel(x, y) & 0xFFFFFF, icon.color.pixel(x, y) & 0xFFFFFF);
            }
    }

    void icoOfAnotherSizeIsWrittenAt32()
    {
        IconImage icon;
        icon.color = patternImage(64, 64);
        icon.mask = QImage(64, 64, QImage::Format_Grayscale8);
        icon.mask.fill(0);
        // The 64 x 64 icon must come out as a single directory entry 32 pixels wide.
        QByteArray bytes = encodeIco(icon);
        auto entries = readIconDirectory(ByteView(bytes.constData(), size_t(bytes.size())));
        QVERIFY(entries);
        QCOMPARE(entries->size(), size_t(1));
        QCOMPARE((*entries)[0].width, 32);
    }

    void icotoolListsWhatWeWrite()
    {
        // The test is skipped when icotool is not found on PATH; otherwise it waits up to 10
        // seconds for the listing.
        const QString icotool = QStandardPaths::findExecutable("icotool");
        if (icotool.isEmpty())
            QSKIP("icoutils is not installed");
        IconImage icon;
        icon.color = patternImage(32, 32);
        icon.mask = QImage(32, 32, QImage::Format_Grayscale8);
        icon.mask.fill(0);
        const QString path = dir.filePath("listed.ico");
        writeIcoFile(icon, path);
        QProcess p;
        p.start(icotool, {"-l", path});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        // The listing must match word for word, and empty stderr means icotool raised no warnings.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                 QStringLiteral("--icon --index=1 --width=32 --height=32 --bit-depth=32 --palette-size=0"));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(), QString());
    }

    void bmpRoundTripsAt24Bits()
    {
        // At 24 bits, 33 pixels take 99 bytes, so each row needs one byte of padding to reach 100.
        QImage img = patternImage(33, 17);  // odd width: padded rows
        const QString path = dir.filePath("round.bmp");
        writeBmpFile(img, path);
        Picture p = loadPicture(path);
        QCOMPARE(p.kind(), PictureKind::Bitmap);
        QCOMPARE(p.bitmap().size(), img.size());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                QCOMPARE(p.bitmap().pixel(x, y) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF);
        // Qt's own BMP reader must also accept the file; the pattern's pixel (0, 0) is expected to
        // be pure red.
        QImage viaQt(path);
        QCOMPARE(viaQt.size(), img.size());
        QCOMPARE(viaQt.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    }

    void failedWritesReportAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("number");
        // The error numbers are 75 when the target is a folder and 53 when a folder on the path is
        // missing.
        QTest::newRow("target is a folder") << "afolder" << 75;
        QTest::newRow("folder missing") << "no/such/folder/x.ico" << 53;
    }
    void failedWritesReportAndLeaveNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, number);
        QTemporaryDir where;
        QDir(where.path()).mkdir("afolder");
        try {
            writeBmpFile(patternImage(4, 4), where.filePath(target));
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), number);
        }
        // Hidden entries are listed too, so a temporary file left behind by the failed write would
        // fail the comparison.
        QCOMPARE(QDir(where.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"afolder"});
    }

    void replacingAFileIsAtomic()
    {
        const QString path = dir.filePath("replace.bmp");
        writeBmpFile(patternImage(8, 8), path);
        // The second write replaces the 8 x 8 file with a 4 x 4 one, and no hidden ".replace*"
        // file may be left over.
        writeBmpFile(patternImage(4, 4), path);
        QCOMPARE(loadPicture(path).bitmap().size(), QSize(4, 4));
        QCOMPARE(QDir(dir.path()).entryList({".replace*"}, QDir::Hidden | QDir::Files), QStringList());
    }

    void replacingKeepsPermissionsAndGroup_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("private 0600") << 0600;
        QTest::newRow("group-readable 0640") << 0640;
        QTest::newRow("executable 0755") << 0755;
        QTest::newRow("read-only 0444") << 0444;
    }
    void replacingKeepsPermissionsAndGroup()
    {
        QFETCH(int, mode);
        QTemporaryDir where;
        const QByteArray path = QFile::encodeName(where.filePath("kept.bin"));
        writeFileAtomically(where.filePath("kept.bin"), "old");
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        // A group other than ours where we may set one (root may set any).
        gid_t groups[64];
        // This picks a supplementary group other than the effective one; if there are several, the
        // last one wins, and if there are none, it stays the effective group. As root, egid + 1 is
        // used instead.
        const int n = ::getgroups(64, groups);
        gid_t other = ::getegid();
        for (int i = 0; i < n; ++i)
            other = groups[i] != ::getegid() ? groups[i] : other;
        if (::geteuid() == 0)
            other = ::getegid() + 1;
        // Passing uid_t(-1) leaves the owner unchanged. chown may fail for an ordinary user, so
        // groupSet records whether the group was actually changed.
        const bool groupSet = ::chown(path.constData(), uid_t(-1), other) == 0;
        struct stat before;
        QCOMPARE(::stat(path.constData(), &before), 0);

        writeFileAtomically(where.filePath("kept.bin"), "new contents");
        struct stat after;
        QCOMPARE(::stat(path.constData(), &after), 0);
        // Comparing 07777 also checks the setuid, setgid and sticky bits, not only the nine
        // permission bits.
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        QCOMPARE(after.st_gid, before.st_gid);
        // Either the chown took effect, or the group is the writer's own, so before.st_gid is a
        // group the writer is in.
        QVERIFY(groupSet || before.st_gid == ::getegid());
        // A new inode shows that the file was replaced rather than rewritten in place.
        QVERIFY(after.st_ino != before.st_ino);  // replaced, not rewritten in place
        QFile f(where.filePath("kept.bin"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new contents"));
    }

    // Written by a user who is not in the file's group: the group cannot be kept, so the new
    // file is the writer's group and what the old group might do, it may not.
    void aGroupThatCannotBeKeptLosesItsRights_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expected");
        // Each expected mode is the original with the group bits cleared: 0755 becomes 0705.
        QTest::newRow("executable 0755") << 0755 << 0705;
        QTest::newRow("shared 0664") << 0664 << 0604;
        QTest::newRow("read-only 0444") << 0444 << 0404;
    }
    void aGroupThatCannotBeKeptLosesItsRights()
    {
        QFETCH(int, mode);
        QFETCH(int, expected);
        // Only root can give a file a group that its owner is not in.
        if (::geteuid() != 0)
            QSKIP("needs root to make a file of a group its writer is not in");
        QTemporaryDir where;
        const QString file = where.filePath("grouped.bin");
        const QByteArray path = QFile::encodeName(file);
        writeFileAtomically(file, "old");
        // The folder is handed over so that the unprivileged writer can create its temporary file
        // there.
        QVERIFY(handToUnprivileged(where.path()));
        // The file goes to the unprivileged user and to group 0, which that user is not in.
        QCOMPARE(::chown(path.constData(), kUnprivilegedUid, 0), 0);
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        // The lambda runs as the unprivileged user and returns a description of the first thing
        // that went wrong, or an empty string if all is well.
        const QString failure = runUnprivileged([&]() -> QString {
            try {
                writeFileAtomically(file, "new contents");
            } catch (const AppError& e) {
                return QStringLiteral("not written: %1").arg(e.number());
            }
            struct stat after;
            if (::stat(path.constData(), &after) != 0)
                return QStringLiteral("gone");
            if (after.st_gid != ::getegid())
                return QStringLiteral("group %1, not the writer's").arg(after.st_gid);
            // A mode that does not match is reported in octal.
            if ((after.st_mode & 07777) != mode_t(expected))
                return QStringLiteral("mode %1").arg(after.st_mode & 07777, 0, 8);
            return QString();
        });
        QCOMPARE(failure, QString());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new contents"));
    }

    void newFilesFollowTheUmask()
    {
        QTemporaryDir where;
        // With a umask of 027, a new file gets 0666 & ~027 = 0640: read and write for the owner,
        // read for the group. The umask is put back before the comparison.
        const mode_t old = ::umask(027);
        writeFileAtomically(where.filePath("fresh.bin"), "x");
        ::umask(old);
        QCOMPARE(QFileInfo(where.filePath("fresh.bin")).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    }

    void writingThroughALinkReplacesItsTarget_data()
    {
        // Each link is made in "links/"; its text and the file it finally names.
        QTest::addColumn<QString>("linkText");
        QTest::addColumn<QString>("finalTarget");
        QTest::newRow("relative") << "../real/pic.ico" << "real/pic.ico";
        // The '@' is replaced by the temporary folder at run time, which makes the link absolute.
        QTest::newRow("absolute") << "@/real/pic.ico" << "real/pic.ico";
        // "hop" resolves inside links/, and links/hop points on to ../real/pic.ico, so the write
        // must follow two links.
        QTest::newRow("chain of links") << "hop" << "real/pic.ico";
        // The link's target does not exist yet, so the write has to create it.
        QTest::newRow("dangling: the target is created") << "../real/new.ico" << "real/new.ico";
    }
    void writingThroughALinkReplacesItsTarget()
    {
        QFETCH(QString, linkText);
        QFETCH(QString, finalTarget);
        QTemporaryDir where;
        QDir(where.path()).mkpath("links");
        QDir(where.path()).mkpath("real");
        writeFileAtomically(where.filePath("real/pic.ico"), "old");
        // links/hop is made in every row but is followed only by the chain row.
        QVERIFY(QFile::link("../real/pic.ico", where.filePath("links/hop")));
        linkText.replace('@', where.path());
        const QString link = where.filePath("links/pic.ico");
        QVERIFY(QFile::link(linkText, link));

        writeFileAtomically(link, "new");
        // After the write, the link must still be a link with the same text. readlink does not add
        // a terminating zero, so only n bytes are read, and a failure (n < 0) gives an empty
        // string.
        QVERIFY(QFileInfo(link).isSymLink());
        char text[4096];
        const ssize_t n = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
        QCOMPARE(QString::fromUtf8(text, n < 0 ? 0 : n), linkText);
        QFile f(where.filePath(finalTarget));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        const auto hidden = QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot;
        // No hidden temporary files may remain beside either the link or its target.
        QCOMPARE(QDir(where.filePath("real")).entryList({".*"}, hidden), QStringList());
        QCOMPARE(QDir(where.filePath("links")).entryList({".*"}, hidden), QStringList());
    }

    void targetsThatAreNotFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("number");
        QTest::newRow("pipe") << "fifo" << int(err::PathFileAccess);
        QTest::newRow("link to a device") << "device" << int(err::PathFileAccess);
        QTest::newRow("link to a folder") << "folder" << int(err::PathFileAccess);
        // In the loop row, target points to other and other points back to target, so the path
        // never resolves.
        QTest::newRow("link loop") << "loop" << int(err::BadFileName);
    }
    void targetsThatAreNotFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(int, number);
        QTemporaryDir where;
        const QString target = where.filePath("target");
        const QByteArray native = QFile::encodeName(target);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == "device") {
            QVERIFY(QFile::link("/dev/null", target));
        } else if (kind == "folder") {
            QVERIFY(QDir(where.path()).mkdir("sub"));
            QVERIFY(QFile::link("sub", target));
        } else {
            QVERIFY(QFile::link("other", target));
            QVERIFY(QFile::link("target", where.filePath("other")));
        }
        struct stat before;
        // lstat looks at the entry itself rather than what it points to; an unchanged inode and
        // mode show that the entry was left in place.
        QCOMPARE(::lstat(native.constData(), &before), 0);
        try {
            writeFileAtomically(target, "bytes");
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), number);
        }
        struct stat after;
        QCOMPARE(::lstat(native.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        // The refused write must not leave a hidden temporary file in the folder either.
        QCOMPARE(QDir(where.path()).entryList({".*"}, QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_MAIN(TestWriters)
#include "tst_writers.moc"
