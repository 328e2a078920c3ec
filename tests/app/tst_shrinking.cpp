// SPDX-License-Identifier: GPL-3.0-or-later
// A file that shrinks while it is read: the readers map files, and a read past the new end
// of a mapped file would stop the process with SIGBUS. Each reader of the window, the
// thumbnailer and the command line meets a file cut short right after it was mapped, before
// any of it was read (mmap is interposed in this program for that), and must live on and
// report the file as damaged, never answer from the zeros that stood in for the lost pages.

#include "apperror.h"
#include "fixtures.h"
#include "iconlisting.h"
#include "iconscli.h"
#include "mappedbytes.h"
#include "picture.h"
#include "quickthumbnail.h"
#include "thumbnail.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The file to cut short the next time it is mapped, and its length afterwards.
QByteArray shrinkPath;
off_t shrinkTo = 0;
int shrinks = 0;

bool sameFile(int fd, const QByteArray& path)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::stat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

extern "C" void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) noexcept
{
    static auto next = reinterpret_cast<void* (*)(void*, size_t, int, int, int, off_t)>(::dlsym(RTLD_NEXT, "mmap"));
    void* mapped = next(addr, length, prot, flags, fd, offset);
    if (mapped != MAP_FAILED && fd >= 0 && !shrinkPath.isEmpty() && sameFile(fd, shrinkPath)) {
        if (::truncate(shrinkPath.constData(), shrinkTo) == 0)
            ++shrinks;
        shrinkPath.clear();
    }
    return mapped;
}

using namespace fern;
using namespace fern::test;

namespace {

QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, random.generate() | 0xFF000000u);
    return img;
}

QByteArray pngOf(const QImage& img)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

// So many groups that the resource directory runs past the first page of the file.
QByteArray bigLibrary()
{
    IconGroups groups;
    for (int i = 0; i < 300; ++i)
        groups.push_back({icoImage(solidImage(16, 16, qRgb(i % 256, 3, 4)), 4)});
    return makePe(groups, false);
}

constexpr int kForeignBusExit = 86;

enum class Reader { Preview, Viewer, Thumbnail, ProbeDecode, List, Extract, FrontEndList, FrontEndThumbnail };

// The reader's answer: "ok" or the error it reports, as a number or the command's words.
QString readWith(Reader reader, const QString& path, const QString& outDir)
{
    try {
        switch (reader) {
        case Reader::Preview: loadPicture(path, QSize(64, 64)); return "ok";
        case Reader::Viewer: loadPicture(path, QSize()); return "ok";
        case Reader::Thumbnail: makeThumbnail(path, 64); return "ok";
        // Nothing made is the front end's refusal: the engine then reads the file again.
        case Reader::FrontEndThumbnail:
            return quickThumbnail(QFile::encodeName(path).toStdString(), 64) ? QStringLiteral("ok") : QStringLiteral("left to the engine");
        case Reader::FrontEndList: {
            const MappedBytes file(QFile::encodeName(path).toStdString());
            listIcons(file.bytes());
            file.checkWhole();
            return "ok";
        }
        case Reader::ProbeDecode:
        case Reader::List:
        case Reader::Extract: {
            QString out, err;
            QTextStream o(&out), e(&err);
            const QStringList args = reader == Reader::ProbeDecode ? QStringList{"probe", "--decode", path}
                                     : reader == Reader::List      ? QStringList{"list", path}
                                                                   : QStringList{"extract", path, "-o", outDir};
            const int status = runIconsCli(args, o, e);
            e.flush();
            return status == 0 ? QStringLiteral("ok") : err.remove(path + QStringLiteral(": ")).trimmed();
        }
        }
    } catch (const AppError& e) {
        return QString::number(e.number());
    } catch (const FileFailure& f) {
        return QString::number(f.number);
    }
    return "?";
}

}  // namespace

Q_DECLARE_METATYPE(Reader)

class TestShrinking : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // Before any file is mapped, so that the mappings' handler finds this one in place
        // (and not the test library's crash report, which would wait on a debugger).
        struct sigaction action = {};
        action.sa_handler = [](int) { ::_exit(kForeignBusExit); };
        sigemptyset(&action.sa_mask);
        QCOMPARE(::sigaction(SIGBUS, &action, nullptr), 0);
    }

    void aFileCutShortUnderTheReaderReadsAsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("answer");
        // Each file keeps its first page, headers and directories mostly, and loses what
        // the reader goes on to read.
        const QByteArray bmp = makeBmp(noise(128, 128), 24);
        const QByteArray ico = makeIco({icoImage(noise(128, 128), 32)});
        const QByteArray png = pngOf(noise(128, 128));
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            noise(128, 128).save(&buffer, "JPEG", 90);
        }
        const QByteArray dll = bigLibrary();
        QTest::newRow("bitmap, preview") << bmp << Reader::Preview << "481";
        QTest::newRow("bitmap, viewer") << bmp << Reader::Viewer << "481";
        QTest::newRow("bitmap, thumbnail") << bmp << Reader::Thumbnail << "481";
        QTest::newRow("bitmap, probe --decode") << bmp << Reader::ProbeDecode << "481 Invalid picture";
        QTest::newRow("icon, preview") << ico << Reader::Preview << "481";
        QTest::newRow("icon, thumbnail") << ico << Reader::Thumbnail << "481";
        QTest::newRow("icon, probe --decode") << ico << Reader::ProbeDecode << "481 Invalid picture";
        // The entries' headers are read before any image: the file is found damaged whole.
        QTest::newRow("icon, extract") << ico << Reader::Extract << "Invalid picture";
        QTest::newRow("PNG, viewer") << png << Reader::Viewer << "481";
        QTest::newRow("PNG, thumbnail") << png << Reader::Thumbnail << "481";
        QTest::newRow("library, thumbnail") << dll << Reader::Thumbnail << "481";
        QTest::newRow("library, list") << dll << Reader::List << "Invalid picture";
        QTest::newRow("library, extract") << dll << Reader::Extract << "Invalid picture";
        QTest::newRow("library, front end's list") << dll << Reader::FrontEndList << "481";
        // The front end's thumbnails: a bitmap averaged from rows read at offsets, an icon and
        // a library decoded from the mapping, a JPEG decoded reduced.
        QTest::newRow("bitmap, front end's thumbnail") << bmp << Reader::FrontEndThumbnail << "left to the engine";
        QTest::newRow("icon, front end's thumbnail") << ico << Reader::FrontEndThumbnail << "left to the engine";
        QTest::newRow("library, front end's thumbnail") << dll << Reader::FrontEndThumbnail << "left to the engine";
        QTest::newRow("JPEG, front end's thumbnail") << jpeg << Reader::FrontEndThumbnail << "left to the engine";
    }
    void aFileCutShortUnderTheReaderReadsAsDamaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Reader, reader);
        QFETCH(QString, answer);
        QVERIFY(bytes.size() > 3 * 4096);
        const QString path = writeFixture(dir.path(), QStringLiteral("cut-%1").arg(QTest::currentDataTag()), bytes);
        QTemporaryDir out;
        // The whole file reads as it should...
        QCOMPARE(readWith(reader, path, out.path()), QStringLiteral("ok"));
        // ...and, cut short after it was mapped, as damaged.
        shrinks = 0;
        shrinkPath = QFile::encodeName(path);
        shrinkTo = 4096;
        const QString cut = readWith(reader, path, out.path());
        shrinkPath.clear();
        QCOMPARE(shrinks, 1);
        QCOMPARE(cut, answer);
    }

    // A WebP is given to libwebp a part at a time and the pages behind are given back to the
    // file: cut short under the reader after several parts, it still reads as damaged, and
    // the pages past its new end (zeros now) are given back as safely as the file's own.
    void aWebpCutShortAfterSeveralPartsReadsAsDamaged_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("answer");
        QTest::newRow("preview") << Reader::Preview << "481";
        QTest::newRow("thumbnail") << Reader::Thumbnail << "481";
        QTest::newRow("front end's thumbnail") << Reader::FrontEndThumbnail << "left to the engine";
    }
    void aWebpCutShortAfterSeveralPartsReadsAsDamaged()
    {
        QFETCH(Reader, reader);
        QFETCH(QString, answer);
        static const QByteArray webp = [] {
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            noise(1100, 1000).save(&buffer, "WEBP", 100);  // lossless
            return out;
        }();
        QVERIFY2(webp.size() > 3 * 1024 * 1024, qPrintable(QString::number(webp.size())));
        const QString path = writeFixture(dir.path(), QStringLiteral("cut-%1.webp").arg(QTest::currentDataTag()), webp);
        QTemporaryDir out;
        QCOMPARE(readWith(reader, path, out.path()), QStringLiteral("ok"));
        shrinks = 0;
        shrinkPath = QFile::encodeName(path);
        shrinkTo = webp.size() * 3 / 4;
        const QString cut = readWith(reader, path, out.path());
        shrinkPath.clear();
        QCOMPARE(shrinks, 1);
        QCOMPARE(cut, answer);
    }

    // The bytes lost read as zeros, the mapping knows its file shrank, and another mapping
    // does not take the blame.
    void theMappingKnowsItsFileShrank()
    {
        const QString path = writeFixture(dir.path(), "pages.bin", QByteArray(5 * 4096, 'x'));
        const QString other = writeFixture(dir.path(), "other.bin", QByteArray(3 * 4096, 'y'));
        const MappedBytes kept(QFile::encodeName(other).toStdString());
        shrinkPath = QFile::encodeName(path);
        shrinkTo = 4096 + 10;
        const MappedBytes file(QFile::encodeName(path).toStdString());
        QCOMPARE(file.bytes().size(), size_t(5 * 4096));
        QVERIFY(!file.shrank());
        QCOMPARE(*file.bytes().u8(4096 + 9), uint8_t('x'));  // still in the file
        QVERIFY(!file.shrank());
        QCOMPARE(*file.bytes().u8(3 * 4096 + 5), uint8_t(0));  // past its new end
        QVERIFY(file.shrank());
        QCOMPARE(*file.bytes().u8(4 * 4096), uint8_t(0));
        QCOMPARE(*kept.bytes().u8(2 * 4096), uint8_t('y'));
        QVERIFY(!kept.shrank());
        try {
            file.checkWhole();
            QFAIL("a file that shrank passed as whole");
        } catch (const FileFailure& f) {
            QCOMPARE(f.number, 481);
        }
    }

    // The handler takes only faults in this program's own mappings of files: any other bus
    // error goes where it went before, here to this test's own handler.
    void otherBusErrorsStillEndTheProcess_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::newRow("a mapping of someone else's") << false;
        QTest::newRow("a signal sent") << true;
    }
    void otherBusErrorsStillEndTheProcess()
    {
        QFETCH(bool, sent);
        const QString path = writeFixture(dir.path(), "foreign.bin", QByteArray(3 * 4096, 'z'));
        const MappedBytes ours(QFile::encodeName(path).toStdString());  // the handler is in place
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const struct rlimit noCore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (sent)
                ::raise(SIGBUS);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
            void* p = ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0);
            if (p == MAP_FAILED || ::ftruncate(fd, 0) != 0)
                ::_exit(3);
            volatile unsigned char c = static_cast<const unsigned char*>(p)[2 * 4096];
            (void)c;
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), kForeignBusExit);
    }
};

QTEST_MAIN(TestShrinking)
#include "tst_shrinking.moc"
