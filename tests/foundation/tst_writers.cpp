/*
 * Writes ICO and BMP files through the picture writers, reads them back with the project's own
 * readers, with Qt or with the external icotool, and checks sizes and pixels. A failed write must
 * throw AppError with the expected number and leave nothing behind. Rewriting a path must leave
 * only the new content and no hidden temporary file. The shared QTemporaryDir lives as long as the
 * test object, so files from earlier tests stay while later ones run.
 */
#include "apperror.h"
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

using namespace fern;
using namespace fern::test;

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
        // The left 8 columns are masked and their colour zeroed; only colour from column 8 on is
        // compared after reading back.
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
        // A 6-byte header, one 16-byte directory entry, a 40-byte bitmap header, 32 x 32 pixels of
        // 4 bytes, and a 1-bit mask of 32 rows of 32 bits, that is 4 bytes each.
        QCOMPARE(bytes.size(), 6 + 16 + 40 + 32 * 32 * 4 + 32 * 4);
        auto back = readIcoFile(ByteView(bytes.constData(), size_t(bytes.size())));
        QVERIFY(back);
        QCOMPARE(back->bitCount, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Any non-zero red in the read-back mask counts as masked, and that must be
                // exactly the columns below 8.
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
        // A 64 x 64 image comes out as a single directory entry 32 wide.
        QByteArray bytes = encodeIco(icon);
        auto entries = readIconDirectory(ByteView(bytes.constData(), size_t(bytes.size())));
        QVERIFY(entries);
        QCOMPARE(entries->size(), size_t(1));
        QCOMPARE((*entries)[0].width, 32);
    }

    void icotoolListsWhatWeWrite()
    {
        const QString icotool = QStandardPaths::findExecutable("icotool");
        // Without icotool the test is skipped rather than failed.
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
        // Waits at most 10 seconds for icotool to finish.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        // The listing must describe a single 32 x 32 icon at 32 bits with no palette, and stderr
        // must stay empty.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                 QStringLiteral("--icon --index=1 --width=32 --height=32 --bit-depth=32 --palette-size=0"));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(), QString());
    }

    void bmpRoundTripsAt24Bits()
    {
        // At 3 bytes per pixel, 33 pixels make 99 bytes per row, padded to 100.
        QImage img = patternImage(33, 17);  // odd width: padded rows
        const QString path = dir.filePath("round.bmp");
        writeBmpFile(img, path);
        Picture p = loadPicture(path);
        QCOMPARE(p.kind(), PictureKind::Bitmap);
        QCOMPARE(p.bitmap().size(), img.size());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                QCOMPARE(p.bitmap().pixel(x, y) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF);
        // Qt's BMP reader must also accept the file and agree on its size and first pixel.
        QImage viaQt(path);
        QCOMPARE(viaQt.size(), img.size());
        QCOMPARE(viaQt.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    }

    void failedWritesReportAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("number");
        // Each kind of failure must carry its own AppError number, 75 or 53.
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
            // Reached only when the write throws nothing.
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), number);
        }
        // Hidden entries are listed too, so a temporary file left by the failed write would show
        // up.
        QCOMPARE(QDir(where.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"afolder"});
    }

    void replacingAFileIsAtomic()
    {
        const QString path = dir.filePath("replace.bmp");
        writeBmpFile(patternImage(8, 8), path);
        // The second write replaces the first at the same path, and the size read back must be the
        // new 4 x 4.
        writeBmpFile(patternImage(4, 4), path);
        QCOMPARE(loadPicture(path).bitmap().size(), QSize(4, 4));
        // No hidden file matching ".replace*" may remain after the replacement.
        QCOMPARE(QDir(dir.path()).entryList({".replace*"}, QDir::Hidden | QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestWriters)
#include "tst_writers.moc"
