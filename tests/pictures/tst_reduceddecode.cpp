// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders that reduce PNG, WebP and TIFF while they read: each must show what the
// picture decoded whole by Qt, then box-reduced, shows, in every depth and layout of its format.

#include "boxreduce.h"
#include "fixtures.h"
#include "formatfixtures.h"
#include "libraryfixtures.h"
#include "mappedbytes.h"
#include "reduceddecode.h"
#include "webpstill.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {

// Smooth colours, a field of one-pixel checks (which a decoder that samples instead of
// averaging turns black or white) and, when asked, alpha from clear to opaque.
QImage pattern(int w, int h, bool alpha)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb p = qRgb(x * 255 / w, y * 255 / h, 255 - x * 255 / w);
            if (x > w / 2 && y > h / 2)
                p = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            if (alpha)
                p = (p & 0xFFFFFF) | (uint32_t(x * 255 / (w - 1)) << 24);
            img.setPixel(x, y, p);
        }
    return img;
}

QImage grayPattern(int w, int h)
{
    return pattern(w, h, false).convertToFormat(QImage::Format_Grayscale8);
}

// A palette of 16 colours, 4 of them partly or wholly transparent: PLTE with tRNS.
QImage palettePattern(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 16; ++i)
        colours << qRgba(i * 16, 255 - i * 16, (i * 40) % 256, i < 4 ? i * 80 : 255);
    img.setColorTable(colours);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, ((x / 3) ^ (y / 2)) % 16);
    return img;
}

// The CRC a PNG chunk ends with: zlib's CRC-32 of its type and data.
uint32_t crc32Of(const QByteArray& bytes)
{
    return uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

void putBe32(QByteArray& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    putBe32(out, uint32_t(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    putBe32(out, crc32Of(body));
    return out;
}

// A PNG of 8-bit RGBA (colour type 6) or gray and alpha (4), optionally Adam7-interlaced,
// which Qt's writer makes neither of.
QByteArray handMadePng(const QImage& source, bool grayAlpha, bool interlaced)
{
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    QByteArray ihdr;
    putBe32(ihdr, uint32_t(w));
    putBe32(ihdr, uint32_t(h));
    ihdr += char(8);
    ihdr += char(grayAlpha ? 4 : 6);
    ihdr += QByteArray(2, '\0');
    ihdr += char(interlaced ? 1 : 0);
    struct Pass {
        int x, y, dx, dy;
    };
    const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass& p : passes) {
        if (p.x >= w || p.y >= h)
            continue;
        for (int y = p.y; y < h; y += p.dy) {
            raw += char(0);  // no filter
            for (int x = p.x; x < w; x += p.dx) {
                const QRgb c = img.pixel(x, y);
                if (grayAlpha) {
                    raw += char(qGray(c));
                } else {
                    raw += char(qRed(c));
                    raw += char(qGreen(c));
                    raw += char(qBlue(c));
                }
                raw += char(qAlpha(c));
            }
        }
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", qCompress(raw).mid(4)) +
           pngChunk("IEND", {});
}

QImage decodedByQt(const QByteArray& bytes, const char* format)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of any channel of any pixel, compared premultiplied: the colour of a
// pixel nearly clear matters as little as it shows.
int largestDifference(const QImage& a, const QImage& b, QPoint* where, double* mean = nullptr)
{
    int most = 0;
    int64_t total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = qPremultiply(a.pixel(x, y)), q = qPremultiply(b.pixel(x, y));
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            total += d;
            if (d > most) {
                most = d;
                *where = QPoint(x, y);
            }
        }
    if (mean)
        *mean = a.isNull() ? 0 : double(total) / (double(a.width()) * a.height());
    return most;
}

ByteView viewOf(const QByteArray& bytes) { return ByteView(bytes.constData(), size_t(bytes.size())); }

// How much of the mapping that starts at begin is in this process's memory (its Rss in
// /proc/self/smaps); -1 when no mapping starts there.
qint64 residentBytesOfMapping(const void* begin)
{
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long from = 0, to = 0;
        char permissions[5] = {};
        if (std::sscanf(line.c_str(), "%llx-%llx %4s", &from, &to, permissions) == 3)
            inside = from == reinterpret_cast<uintptr_t>(begin);
        else if (inside && line.rfind("Rss:", 0) == 0)
            return qint64(std::stoll(line.substr(4))) * 1024;
    }
    return -1;
}

}  // namespace

class TestReducedDecode : public QObject {
    Q_OBJECT
private slots:
    void factorKeepsAtLeastTheSizeAsked_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<int>("factor");
        QTest::newRow("photo to a thumbnail") << QSize(4000, 3000) << QSize(256, 256) << 11;
        QTest::newRow("portrait") << QSize(3000, 4000) << QSize(256, 256) << 11;
        QTest::newRow("exact multiple") << QSize(512, 256) << QSize(128, 128) << 2;
        QTest::newRow("smaller than asked") << QSize(100, 50) << QSize(256, 256) << 1;
        QTest::newRow("less than twice") << QSize(300, 300) << QSize(200, 200) << 1;
        QTest::newRow("a line") << QSize(5000, 1) << QSize(64, 64) << 1;
    }
    void factorKeepsAtLeastTheSizeAsked()
    {
        QFETCH(QSize, full);
        QFETCH(QSize, atLeast);
        QFETCH(int, factor);
        QCOMPARE(reductionFactor(full, atLeast), factor);
    }

    void equalsTheWholeDecodeReduced_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<int>("tolerance");

        const QImage opaque = pattern(301, 203, false), clear = pattern(301, 203, true);
        const QSize asked(64, 64);  // a factor of 3, with columns and rows left over
        QTest::newRow("png rgb") << encodeWithQt(opaque, "png") << QByteArray("png") << asked << 1;
        QTest::newRow("png rgba") << encodeWithQt(clear, "png") << QByteArray("png") << asked << 1;
        QTest::newRow("png 16-bit rgba") << encodeWithQt(clear.convertToFormat(QImage::Format_RGBA64), "png")
                                         << QByteArray("png") << asked << 1;
        QTest::newRow("png 16-bit rgb") << encodeWithQt(opaque.convertToFormat(QImage::Format_RGBX64), "png")
                                        << QByteArray("png") << asked << 1;
        QTest::newRow("png gray") << encodeWithQt(grayPattern(301, 203), "png") << QByteArray("png") << asked << 1;
        QTest::newRow("png 16-bit gray") << encodeWithQt(opaque.convertToFormat(QImage::Format_Grayscale16), "png")
                                         << QByteArray("png") << asked << 1;
        QTest::newRow("png palette with transparency")
            << encodeWithQt(palettePattern(301, 203), "png") << QByteArray("png") << asked << 1;
        QTest::newRow("png gray and alpha") << handMadePng(clear, true, false) << QByteArray("png") << asked << 1;
        QTest::newRow("png interlaced") << handMadePng(clear, false, true) << QByteArray("png") << asked << 1;
        QTest::newRow("png interlaced, gray and alpha")
            << handMadePng(clear, true, true) << QByteArray("png") << asked << 1;
        QTest::newRow("png interlaced, smaller than a pass's step")
            << handMadePng(pattern(7, 5, true), false, true) << QByteArray("png") << QSize(2, 2) << 1;
        QTest::newRow("png not reduced") << handMadePng(clear, false, true) << QByteArray("png") << QSize(300, 300) << 0;

        QTest::newRow("webp lossless") << encodeWithQt(opaque, "webp", 100) << QByteArray("webp") << asked << 4;
        QTest::newRow("webp lossless with alpha") << encodeWithQt(clear, "webp", 100) << QByteArray("webp") << asked << 4;
        // Lossy WebP is averaged by libwebp in its own YUV, with colour at half resolution:
        // next to a sharp edge of colour, a block differs a little from one averaged in RGB.
        QTest::newRow("webp lossy") << encodeWithQt(opaque, "webp", 80) << QByteArray("webp") << asked << 20;
        QTest::newRow("webp lossy with alpha") << encodeWithQt(clear, "webp", 80) << QByteArray("webp") << asked << 20;
        QTest::newRow("webp animated: the first frame")
            << animatedWebp({clear, pattern(301, 203, false).mirrored(true, true)}) << QByteArray("webp") << asked << 4;

        QTest::newRow("tiff strips (Qt)") << encodeWithQt(opaque, "tiff") << QByteArray("tiff") << asked << 1;
        QTest::newRow("tiff strips with alpha") << tiffOf(clear, false) << QByteArray("tiff") << asked << 1;
        QTest::newRow("tiff tiles with alpha") << tiffOf(clear, true) << QByteArray("tiff") << asked << 1;
        // A reduced copy too small for what is asked: the full image is read.
        QTest::newRow("tiff tiles, reduced copy too small")
            << tiffOf(clear, true, solidImage(30, 20, qRgb(0, 0, 255))) << QByteArray("tiff") << asked << 1;
    }
    void equalsTheWholeDecodeReduced()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(QSize, atLeast);
        QFETCH(int, tolerance);
        QVERIFY(!bytes.isEmpty());
        const QImage whole = decodedByQt(bytes, format.constData());
        QVERIFY(!whole.isNull());
        const int factor = reductionFactor(whole.size(), atLeast);
        const QImage expected = boxReduced(whole, factor);

        const auto reduced = reducedDecoderFor(format.constData())(viewOf(bytes), atLeast, nullptr);
        QVERIFY(reduced);
        QCOMPARE(reduced->full, whole.size());
        QCOMPARE(reduced->image.format(), QImage::Format_ARGB32);
        QCOMPARE(reduced->image.size(), expected.size());
        // Read from the file through a reader, the same picture.
        const RowReader reader = [&bytes](uint64_t offset, size_t length, unsigned char* into) {
            if (offset + length > uint64_t(bytes.size()))
                return false;
            std::memcpy(into, bytes.constData() + offset, length);
            return true;
        };
        const auto read = reducedDecoderFor(format.constData())(viewOf(bytes), atLeast, &reader);
        QVERIFY(read);
        QCOMPARE(read->image, reduced->image);

        QPoint at;
        double mean = 0;
        const int difference = largestDifference(reduced->image, expected, &at, &mean);
        // Whatever a format's own scaler does at edges, the picture as a whole is the same.
        QVERIFY2(mean <= 2.0, qPrintable(QString::number(mean)));
        QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("%1 at %2, %3: %4 where %5 belongs")
                                                         .arg(difference)
                                                         .arg(at.x())
                                                         .arg(at.y())
                                                         .arg(reduced->image.pixel(at), 8, 16)
                                                         .arg(expected.pixel(at), 8, 16)));
    }

    // A TIFF with a reduced copy at least as large as asked is read from the copy, whose
    // colours here differ from the full image's; of several, the smallest that covers it.
    void tiffReadsTheSmallestReducedCopyThatCovers_data()
    {
        QTest::addColumn<bool>("tiled");
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("strips, copy reduced further") << false << QSize(40, 40) << QSize(75, 50);
        QTest::newRow("tiles, copy as it is") << true << QSize(100, 100) << QSize(150, 101);
    }
    void tiffReadsTheSmallestReducedCopyThatCovers()
    {
        QFETCH(bool, tiled);
        QFETCH(QSize, atLeast);
        QFETCH(QSize, shown);
        const QImage full = pattern(301, 203, true);
        const QImage copy = pattern(150, 101, false).mirrored(true, false);
        const QByteArray bytes = tiffOf(full, tiled, copy);
        const auto reduced = decodeTiffReduced(viewOf(bytes), atLeast);
        QVERIFY(reduced);
        QCOMPARE(reduced->full, full.size());
        QCOMPARE(reduced->image.size(), shown);
        const QImage expected = boxReduced(copy, copy.width() / shown.width());
        QPoint at;
        const int difference = largestDifference(reduced->image, expected, &at);
        QVERIFY2(difference <= 1, qPrintable(QStringLiteral("%1 at %2, %3").arg(difference).arg(at.x()).arg(at.y())));
    }

    void damagedFilesFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        const QImage noise = noiseImage(120, 90);
        const QByteArray png = encodeWithQt(noise, "png"), interlaced = handMadePng(noise, false, true);
        const QByteArray lossy = encodeWithQt(noise, "webp", 80), lossless = encodeWithQt(noise, "webp", 100);
        const QByteArray strips = tiffOf(noise, false), tiles = tiffOf(noise, true);
        QByteArray badCrc = png;
        badCrc[png.indexOf("IDAT") + 40] = char(badCrc[png.indexOf("IDAT") + 40] ^ 0x55);
        QTest::newRow("png cut short") << png.left(png.size() / 2) << QByteArray("png");
        QTest::newRow("png interlaced cut short") << interlaced.left(interlaced.size() * 3 / 4) << QByteArray("png");
        QTest::newRow("png pixels damaged") << badCrc << QByteArray("png");
        QTest::newRow("png header only") << png.left(33) << QByteArray("png");
        QTest::newRow("webp lossy cut short") << lossy.left(lossy.size() / 2) << QByteArray("webp");
        QTest::newRow("webp lossless cut short") << lossless.left(lossless.size() / 2) << QByteArray("webp");
        QTest::newRow("webp header only") << lossy.left(30) << QByteArray("webp");
        QTest::newRow("tiff strips cut short") << strips.left(strips.size() / 2) << QByteArray("tiff");
        QTest::newRow("tiff tiles cut short") << tiles.left(tiles.size() / 2) << QByteArray("tiff");
        QTest::newRow("tiff header only") << strips.left(8) << QByteArray("tiff");
    }
    void damagedFilesFail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QVERIFY(!reducedDecoderFor(format.constData())(viewOf(bytes), QSize(32, 32), nullptr));
    }

    // A WebP of several megabytes read from its mapping is given to libwebp a part at a time,
    // and the pages it has gone past leave the process's memory: the picture is the one its
    // bytes in memory make, and a file cut short still fails.
    void webpFromAMappingGivesItsPagesBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cutShort");
        // Noise that compresses little, with alpha from clear to opaque that compresses well;
        // large enough that what a decoder must read again (a lossy picture's modes and alpha)
        // and where it stopped, in the page cache's largest folios (2 MB), are less than half.
        QImage img = noiseImage(2400, 2000).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = (row[x] & 0xFFFFFF) | (uint32_t(x * 255 / (img.width() - 1)) << 24);
        }
        const QByteArray lossless = quickWebp(img, true), lossy = quickWebp(img, false);
        QTest::newRow("lossless with alpha") << lossless << false;
        QTest::newRow("lossy with alpha") << lossy << false;
        QTest::newRow("lossless cut short") << lossless << true;
        QTest::newRow("lossy cut short") << lossy << true;
    }
    void webpFromAMappingGivesItsPagesBack()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cutShort);
        QVERIFY2(size_t(bytes.size()) >= 3 * kWebpFeedStep, qPrintable(QString::number(bytes.size())));
        QTemporaryDir dir;
        const QByteArray file = cutShort ? bytes.left(bytes.size() * 3 / 4) : bytes;
        const QString path = writeFixture(dir.path(), "big.webp", file);
        const MappedBytes mapped(QFile::encodeName(path).toStdString());
        const QSize asked(256, 256);
        const auto fromMapping = decodeWebpReduced(mapped.bytes(), asked);
        const auto fromMemory = decodeWebpReduced(viewOf(file), asked);
        QCOMPARE(bool(fromMapping), !cutShort);
        QCOMPARE(bool(fromMemory), !cutShort);
        if (fromMapping)
            QCOMPARE(fromMapping->image, fromMemory->image);
        QVERIFY(!mapped.shrank());
        // What libwebp reads again behind it (a lossy picture's modes and alpha) comes back;
        // the rest stays out.
        const qint64 resident = residentBytesOfMapping(mapped.bytes().data());
        QVERIFY(resident >= 0);
        QVERIFY2(resident <= file.size() / 2, qPrintable(QStringLiteral("%1 of %2").arg(resident).arg(file.size())));
    }

    // Only whole pages of a file's mapping are given back; memory of any other kind, which
    // the decoders read from as well, keeps its bytes.
    void onlyAFileMappingGivesPagesBack_data()
    {
        QTest::addColumn<QString>("memory");
        QTest::newRow("a file's mapping") << "mapping";
        QTest::newRow("the heap") << "heap";
        QTest::newRow("anonymous pages") << "anonymous";
    }
    void onlyAFileMappingGivesPagesBack()
    {
        QFETCH(QString, memory);
        const size_t page = size_t(::sysconf(_SC_PAGESIZE)), pages = 16;
        QByteArray pattern(qsizetype(pages * page), Qt::Uninitialized);
        for (qsizetype i = 0; i < pattern.size(); ++i)
            pattern[i] = char(i * 7 + i / 4096);
        QTemporaryDir dir;
        std::unique_ptr<MappedBytes> mapped;
        std::vector<unsigned char> heap;
        void* anonymous = MAP_FAILED;
        ByteView bytes;
        if (memory == "mapping") {
            mapped = std::make_unique<MappedBytes>(QFile::encodeName(writeFixture(dir.path(), "pages.bin", pattern)).toStdString());
            bytes = mapped->bytes();
        } else if (memory == "heap") {
            heap.assign(pattern.begin(), pattern.end());
            bytes = ByteView(heap.data(), heap.size());
        } else {
            anonymous = ::mmap(nullptr, pattern.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            QVERIFY(anonymous != MAP_FAILED);
            std::memcpy(anonymous, pattern.constData(), size_t(pattern.size()));
            bytes = ByteView(static_cast<const unsigned char*>(anonymous), size_t(pattern.size()));
        }
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), pattern);
        // From the middle of the second page to the middle of the last: the pages wholly inside.
        releaseMappedPages(bytes.sub(page + page / 2, (pages - 2) * page));
        if (memory == "mapping") {
            const qint64 resident = residentBytesOfMapping(bytes.data());
            QVERIFY2(resident >= 0 && resident <= qint64(3 * page), qPrintable(QString::number(resident)));
        }
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), pattern);
        if (anonymous != MAP_FAILED)
            ::munmap(anonymous, size_t(pattern.size()));
    }
};

QTEST_MAIN(TestReducedDecode)
#include "tst_reduceddecode.moc"
