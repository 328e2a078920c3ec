// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small files that claim or hold far more than they show, and the runs of the real programs
// over them: shared by the amplification test (which bounds each run's processor time and
// peak memory) and its benchmark (which reports the times).

#include "fixtures.h"
#include "metafixtures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace fern::test::amplification {

inline QByteArray repeated(const QByteArray& one, int times)
{
    QByteArray out;
    out.reserve(one.size() * times);
    for (int i = 0; i < times; ++i)
        out += one;
    return out;
}

// An animated cursor of `count` frames, each a 1024 x 1024 PNG of one colour (a few KB).
inline QByteArray aniOfHugeFrames(int count)
{
    const QByteArray frame = makeIco({pngImage(solidImage(1024, 1024, qRgb(200, 30, 30)))}, true);
    return makeAni(std::vector<QByteArray>(size_t(count), frame));
}

// 24 pattern brushes whose RLE bitmaps claim 8192 x 8192, each filling the picture.
inline QByteArray wmfOfHugePatternBrushes()
{
    const QByteArray dib = makeClaimingRleDib(8192, 8192);
    QByteArray records = wmfRecord(0x02FA, {5, 0, 0, 0, 0}) + wmfRecord(0x012D, {0});  // null pen in slot 0
    for (int i = 1; i <= 24; ++i)
        records += wmfRecord(0x0142, {5, 0}, dib) + wmfRecord(0x012D, {i}) + wmfRecord(0x041B, {1000, 1000, 0, 0});
    return makeWmf(records, 1000, 1000, 25);
}

// Ten STRETCHDIBITS of RLE bitmaps claiming 8192 x 8192, each over the whole frame.
inline QByteArray emfOfHugeStretches()
{
    const QByteArray dib = makeClaimingRleDib(8192, 8192);
    const uint32_t w = 1000, h = 1000, header = 48;
    QByteArray records;
    for (int i = 0; i < 10; ++i)
        records += emfRecord(81, {0, 0, w, h, 0, 0, 0, 0, 8192, 8192, 80, header, 80 + header,
                                  uint32_t(dib.size()) - header, 0, 0xCC0020, w, h},
                             dib);
    return makeEmfOf(records, int(w) * 10, int(h) * 10);
}

// A bitmap file of a few hundred bytes whose run-length data claims 8192 x 8192 pixels.
inline QByteArray bmpOfHugeRle()
{
    const QByteArray dib = makeClaimingRleDib(8192, 8192);
    QByteArray b("BM");
    const uint32_t size = uint32_t(14 + dib.size()), offBits = 14 + 40 + 2 * 4;
    for (uint32_t v : {size, 0u, offBits})
        for (int k = 0; k < 4; ++k)
            b += char((v >> (8 * k)) & 0xFF);
    return b + dib;
}

// The run-length bitmap above in 4-bit runs.
inline QByteArray bmpOfHugeRle4()
{
    QByteArray dib = makeClaimingRleDib(8192, 8192);
    qToLittleEndian<quint16>(4, dib.data() + 14);  // bits per pixel
    qToLittleEndian<quint32>(2, dib.data() + 16);  // BI_RLE4
    for (qsizetype at = 48; at + 1 < dib.size(); at += 2)
        if (uchar(dib[at]) == 255)
            dib[at + 1] = char(0x10);  // runs of colours 1 and 0
    QByteArray b("BM");
    const uint32_t size = uint32_t(14 + dib.size()), offBits = 14 + 40 + 2 * 4;
    for (uint32_t v : {size, 0u, offBits})
        for (int k = 0; k < 4; ++k)
            b += char((v >> (8 * k)) & 0xFF);
    return b + dib;
}

// A 1024 x 1024 PNG whose last IDAT chunk has a wrong checksum: refused only once all of it
// has been inflated.
inline IcoImage lateBadPng()
{
    IcoImage img = pngImage(solidImage(1024, 1024, qRgb(10, 200, 30)));
    const qsizetype idat = img.data.lastIndexOf("IDAT");
    const quint32 length = qFromBigEndian<quint32>(img.data.constData() + idat - 4);
    img.data[idat + 4 + qsizetype(length)] = char(img.data[idat + 4 + qsizetype(length)] ^ 0x5A);
    img.width = img.height = 0;  // 256 and more, as a directory says it
    return img;
}

// A 1024 x 1024 32-bit DIB with neither alpha nor a mask: refused only once its pixels are decoded.
inline IcoImage maskLessDib()
{
    IcoImage img = icoImage(solidImage(1024, 1024, qRgba(10, 20, 30, 0)), 32);
    img.data.truncate(40 + 1024 * 1024 * 4);
    img.width = img.height = 0;
    return img;
}

// An icon or cursor file whose `entries` directory entries all name the one image.
inline QByteArray iconsOfOneImage(const IcoImage& image, int entries, bool cursor)
{
    const QByteArray one = makeIco({image}, cursor);
    QByteArray entry = one.mid(6, 16);
    qToLittleEndian<quint32>(quint32(6 + 16 * entries), entry.data() + 12);
    QByteArray out;
    put16(out, 0);
    put16(out, cursor ? 2 : 1);
    put16(out, entries);
    return out + repeated(entry, entries) + one.mid(22);
}

// A progressive JPEG of four components (CMYK) declaring side x side, every component at full
// size, whose one scan is a few bytes of DC differences: the decoder would hold every
// coefficient of the picture.
inline QByteArray progressiveCmykJpeg(int side)
{
    const auto segment = [](int marker, const QByteArray& body) {
        QByteArray b("\xFF", 1);
        b += char(marker);
        b += char((body.size() + 2) >> 8);
        b += char((body.size() + 2) & 0xFF);
        return b + body;
    };
    QByteArray quant(1, '\0');
    quant += QByteArray(64, '\1');
    QByteArray huffman(1, '\0');  // one DC code, of length 1, for "no difference"
    huffman += char(1);
    huffman += QByteArray(15, '\0');
    huffman += char(0);
    QByteArray frame;
    frame += char(8);
    frame += char(side >> 8);
    frame += char(side & 0xFF);
    frame += char(side >> 8);
    frame += char(side & 0xFF);
    frame += char(4);
    QByteArray scan(1, char(4));
    for (int c = 1; c <= 4; ++c) {
        frame += char(c);
        frame += char(0x11);
        frame += char(0);
        scan += char(c);
        scan += char(0);
    }
    scan += QByteArray(3, '\0');  // DC only, first pass
    return QByteArray("\xFF\xD8", 2) + segment(0xDB, quant) + segment(0xC4, huffman) + segment(0xC2, frame) +
           segment(0xDA, scan) + QByteArray(8, '\0') + QByteArray("\xFF\xD9", 2);
}

// A little-endian TIFF of width x height RGB pixels stored in one LZW strip or tile whose data
// ends at once: a few bytes that make the decoder fill the whole strip.
inline QByteArray tiffOfOneUnit(uint32_t width, uint32_t height, bool tiled)
{
    const QByteArray data("\x80\x40\x40\x00", 4);  // clear, then end of information
    const uint32_t ifd = 8 + uint32_t(data.size());
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    const int entries = 10;
    const uint32_t bitsAt = ifd + 2 + 12 * entries + 4;
    std::vector<Entry> list = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bitsAt}, {259, 3, 1, 5},
                               {262, 3, 1, 2},     {277, 3, 1, 3},      {284, 3, 1, 1}};
    if (tiled)
        list.insert(list.end(), {{322, 4, 1, width}, {323, 4, 1, height}, {324, 4, 1, 8}});
    else
        list.insert(list.end(), {{273, 4, 1, 8}, {278, 4, 1, height}, {279, 4, 1, uint32_t(data.size())}});
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    if (tiled)
        list.push_back({325, 4, 1, uint32_t(data.size())});
    QByteArray b("II*\0", 4);
    put32(b, ifd);
    b += data;
    put16(b, int(list.size()));
    for (const Entry& e : list) {
        put16(b, e.tag);
        put16(b, e.type);
        put32(b, e.count);
        if (e.type == 3 && e.count == 1) {
            put16(b, int(e.value));
            put16(b, 0);
        } else {
            put32(b, e.value);
        }
    }
    put32(b, 0);
    for (int i = 0; i < 3; ++i)
        put16(b, 8);
    return b;
}

// The checksum PNG chunks carry (CRC-32, reflected, polynomial 0xEDB88320).
inline quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG whose header declares width x height, with a token of pixel data.
inline QByteArray pngClaiming(uint32_t width, uint32_t height)
{
    const auto chunk = [](const char* type, const QByteArray& body) {
        QByteArray b;
        put32(b, 0);
        qToBigEndian<quint32>(quint32(body.size()), b.data());
        const QByteArray typed = QByteArray(type, 4) + body;
        b += typed;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(quint32(crc32Of(typed)), crc.data());
        return b + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;
    header[9] = 6;  // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) +
           chunk("IEND", {});
}

// An extended WebP whose canvas is width x height, holding a token lossless bitstream.
inline QByteArray webpClaiming(uint32_t width, uint32_t height)
{
    QByteArray body(4, '\0');
    for (uint32_t v : {width - 1, height - 1})
        for (int k = 0; k < 3; ++k)
            body += char((v >> (8 * k)) & 0xFF);
    QByteArray chunks("VP8X", 4);
    put32(chunks, uint32_t(body.size()));
    chunks += body;
    chunks += QByteArray("VP8L", 4);
    put32(chunks, 5);
    chunks += QByteArray("\x2F\0\0\0\0\0", 6);
    QByteArray b("RIFF", 4);
    put32(b, uint32_t(4 + chunks.size()));
    return b + QByteArray("WEBP", 4) + chunks;
}

// 600,000 pens created and never deleted, then a rectangle.
inline QByteArray wmfOfManyPens()
{
    return makeWmf(repeated(wmfRecord(0x02FA, {0, 1, 0, 0, 0}), 600000) + wmfRecord(0x041B, {100, 100, 0, 0}), 100,
                   100, 65535);
}

inline IconGroups manyGroups(int count)
{
    const IcoImage image = icoImage(solidImage(16, 16, qRgb(10, 20, 30)), 4);
    return IconGroups(size_t(count), std::vector<IcoImage>{image});
}

// The file of that name, made anew; empty for a name it does not know.
inline QByteArray fixture(const QString& name)
{
    if (name == u"huge.ani")
        return aniOfHugeFrames(4096);
    if (name == u"plain.ani")
        return makeIco({icoImage(solidImage(32, 32, qRgb(1, 2, 3)), 8)});
    if (name == u"brushes.wmf")
        return wmfOfHugePatternBrushes();
    if (name == u"stretch.emf")
        return emfOfHugeStretches();
    if (name == u"rle.bmp")
        return bmpOfHugeRle();
    if (name == u"rle4.bmp")
        return bmpOfHugeRle4();
    if (name == u"bad-png-1000.ico")
        return iconsOfOneImage(lateBadPng(), 1000, false);
    if (name == u"bad-png-65535.ico")
        return iconsOfOneImage(lateBadPng(), 65535, false);
    if (name == u"bad-dib-65535.ico")
        return iconsOfOneImage(maskLessDib(), 65535, false);
    if (name == u"bad-png-65535.cur")
        return iconsOfOneImage(lateBadPng(), 65535, true);
    if (name == u"bad-dib-1000.cur")
        return iconsOfOneImage(maskLessDib(), 1000, true);
    if (name == u"bad-png-65535.ani")
        return makeAni({iconsOfOneImage(lateBadPng(), 65535, false)});
    if (name == u"bad-png-1000.dll")
        return makePe({std::vector<IcoImage>(1000, lateBadPng())}, false);
    if (name == u"cmyk-6144.jpg")
        return progressiveCmykJpeg(6144);
    if (name == u"cmyk-8192.jpg")
        return progressiveCmykJpeg(8192);
    if (name == u"strip.tif")
        return tiffOfOneUnit(8192, 8192, false);
    if (name == u"tile.tif")
        return tiffOfOneUnit(8192, 8192, true);
    if (name == u"huge.tif")
        return tiffOfOneUnit(60000, 60000, false);
    if (name == u"huge.png")
        return pngClaiming(60000, 60000);
    if (name == u"huge.webp")
        return webpClaiming(60000, 60000);
    if (name == u"pens.wmf")
        return wmfOfManyPens();
    if (name == u"busy.wmf")
        return makeBusyWmf(15000);
    if (name == u"many.dll")
        return makePe(manyGroups(8000), false);
    return {};
}

struct Case {
    const char* tag;
    QString file;          // made by fixture(file) when run
    QStringList command;   // "icons" and "child" stand for the programs, FILE and OUT for the file and a folder
    int exitCode;
    QString expected;      // a part of what it prints
};

inline std::vector<Case> cases()
{
    const QString ani = QStringLiteral("huge.ani"), library = QStringLiteral("many.dll");
    return {
        {"ani of 4096 frames of 1024: list", ani, {"icons", "list", "FILE"}, 0,
         QStringLiteral(": 1 icon\n  0: 1024x1024, 32-bit, 4096 frames\n")},
        {"ani of 4096 frames of 1024: extract", ani, {"icons", "extract", "FILE", "--format", "png", "-o", "OUT"}, 0,
         QStringLiteral("huge-0-1024.png\n")},
        {"ani of 4096 frames of 1024: probe", ani, {"icons", "probe", "FILE"}, 1,
         QStringLiteral(": 481 Invalid picture\n")},
        {"ani of 4096 frames of 1024: viewer", ani, {"child", "grid", "FILE"}, 0,
         QStringLiteral("Graphic Viewer [huge.ani] {Icons/Frames = ")},
        {"plain icon named ani: viewer", QStringLiteral("plain.ani"), {"child", "grid", "FILE"}, 0,
         QStringLiteral("Graphic Viewer [plain.ani] {Icons/Frames = 1}\n")},
        {"wmf of rle pattern brushes claiming 8192 x 8192: draw", QStringLiteral("brushes.wmf"),
         {"child", "draw", "FILE"}, 0, QStringLiteral("drawn 1\n")},
        {"emf of stretchdibits claiming 8192 x 8192: draw", QStringLiteral("stretch.emf"), {"child", "draw", "FILE"}, 0,
         QStringLiteral("drawn 1\n")},
        {"emf of stretchdibits claiming 8192 x 8192: probe", QStringLiteral("stretch.emf"),
         {"icons", "probe", "FILE"}, 0, QStringLiteral(": metafile, 10000 x 10000 HIMETRIC")},
        {"wmf of 600,000 pens: draw", QStringLiteral("pens.wmf"), {"child", "draw", "FILE"}, 0,
         QStringLiteral("drawn 1\n")},
        {"busy metafile painted 61 times: draw", QStringLiteral("busy.wmf"), {"child", "draw", "FILE"}, 0,
         QStringLiteral("drawn 1\n")},
        {"bmp of rle claiming 8192 x 8192: thumbnail", QStringLiteral("rle.bmp"),
         {"icons", "thumbnail", "FILE", "OUT/rle.png", "256"}, 0, QString()},
        {"bmp of rle claiming 8192 x 8192: probe --decode", QStringLiteral("rle.bmp"),
         {"icons", "probe", "--decode", "FILE"}, 0, QStringLiteral(": bitmap, 216747 x 216747 HIMETRIC, 8192 x 8192")},
        {"bmp of rle claiming 8192 x 8192: engine thumbnail", QStringLiteral("rle.bmp"),
         {"engine", "thumbnail", "FILE", "OUT/rle-engine.png", "256"}, 0, QString()},
        {"bmp of rle claiming 8192 x 8192: preview", QStringLiteral("rle.bmp"), {"child", "grid", "FILE"}, 0,
         QStringLiteral("Graphic Viewer [rle.bmp]")},
        {"bmp of rle4 claiming 8192 x 8192: thumbnail", QStringLiteral("rle4.bmp"),
         {"icons", "thumbnail", "FILE", "OUT/rle4.png", "256"}, 0, QString()},
        {"bmp of rle4 claiming 8192 x 8192: engine thumbnail", QStringLiteral("rle4.bmp"),
         {"engine", "thumbnail", "FILE", "OUT/rle4-engine.png", "256"}, 0, QString()},
        {"bmp of rle4 claiming 8192 x 8192: preview", QStringLiteral("rle4.bmp"), {"child", "grid", "FILE"}, 0,
         QStringLiteral("Graphic Viewer [rle4.bmp]")},
        {"ico of 1,000 entries naming one bad png: thumbnail", QStringLiteral("bad-png-1000.ico"),
         {"icons", "thumbnail", "FILE", "OUT/bad.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"ico of 65,535 entries naming one bad png: thumbnail", QStringLiteral("bad-png-65535.ico"),
         {"icons", "thumbnail", "FILE", "OUT/bad.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"ico of 65,535 entries naming one bad png: probe --decode", QStringLiteral("bad-png-65535.ico"),
         {"icons", "probe", "--decode", "FILE"}, 1, QStringLiteral("Invalid picture")},
        {"ico of 65,535 entries naming one maskless dib: thumbnail", QStringLiteral("bad-dib-65535.ico"),
         {"icons", "thumbnail", "FILE", "OUT/bad.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"ico of 65,535 entries naming one maskless dib: probe --decode", QStringLiteral("bad-dib-65535.ico"),
         {"icons", "probe", "--decode", "FILE"}, 1, QStringLiteral("Invalid picture")},
        {"cur of 65,535 entries naming one bad png: thumbnail", QStringLiteral("bad-png-65535.cur"),
         {"icons", "thumbnail", "FILE", "OUT/bad.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"cur of 1,000 entries naming one maskless dib: thumbnail", QStringLiteral("bad-dib-1000.cur"),
         {"icons", "thumbnail", "FILE", "OUT/bad.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"ani of 65,535 entries naming one bad png: thumbnail", QStringLiteral("bad-png-65535.ani"),
         {"icons", "thumbnail", "FILE", "OUT/bad.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"ani of 65,535 entries naming one bad png: probe --decode", QStringLiteral("bad-png-65535.ani"),
         {"icons", "probe", "--decode", "FILE"}, 1, QStringLiteral("Invalid picture")},
        {"library of 1,000 bad png entries: thumbnail", QStringLiteral("bad-png-1000.dll"),
         {"icons", "thumbnail", "FILE", "OUT/bad.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"library of 1,000 bad png entries: probe --decode", QStringLiteral("bad-png-1000.dll"),
         {"icons", "probe", "--decode", "FILE"}, 1, QStringLiteral("Invalid picture")},
        // Refused pictures: the thumbnail fails, and the preview opens no graphic viewer.
        {"progressive cmyk jpeg claiming 6144 x 6144: thumbnail", QStringLiteral("cmyk-6144.jpg"),
         {"icons", "thumbnail", "FILE", "OUT/cmyk.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"progressive cmyk jpeg claiming 6144 x 6144: preview", QStringLiteral("cmyk-6144.jpg"),
         {"child", "grid", "FILE"}, 0, QStringLiteral("no viewer")},
        {"progressive cmyk jpeg claiming 8192 x 8192: thumbnail", QStringLiteral("cmyk-8192.jpg"),
         {"icons", "thumbnail", "FILE", "OUT/cmyk.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"progressive cmyk jpeg claiming 8192 x 8192: preview", QStringLiteral("cmyk-8192.jpg"),
         {"child", "grid", "FILE"}, 0, QStringLiteral("no viewer")},
        {"tiff of one lzw strip of 8192 x 8192: thumbnail", QStringLiteral("strip.tif"),
         {"icons", "thumbnail", "FILE", "OUT/strip.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"tiff of one lzw strip of 8192 x 8192: preview", QStringLiteral("strip.tif"), {"child", "grid", "FILE"}, 0,
         QStringLiteral("no viewer")},
        {"tiff of one lzw tile of 8192 x 8192: thumbnail", QStringLiteral("tile.tif"),
         {"icons", "thumbnail", "FILE", "OUT/tile.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"tiff of one lzw tile of 8192 x 8192: preview", QStringLiteral("tile.tif"), {"child", "grid", "FILE"}, 0,
         QStringLiteral("no viewer")},
        {"tiff claiming 60000 x 60000: thumbnail", QStringLiteral("huge.tif"),
         {"icons", "thumbnail", "FILE", "OUT/huge.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"tiff claiming 60000 x 60000: preview", QStringLiteral("huge.tif"), {"child", "grid", "FILE"}, 0,
         QStringLiteral("no viewer")},
        {"png claiming 60000 x 60000: thumbnail", QStringLiteral("huge.png"),
         {"icons", "thumbnail", "FILE", "OUT/huge.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"png claiming 60000 x 60000: preview", QStringLiteral("huge.png"), {"child", "grid", "FILE"}, 0,
         QStringLiteral("no viewer")},
        {"webp claiming 60000 x 60000: thumbnail", QStringLiteral("huge.webp"),
         {"icons", "thumbnail", "FILE", "OUT/huge.png", "256"}, 1, QStringLiteral("Invalid picture")},
        {"webp claiming 60000 x 60000: preview", QStringLiteral("huge.webp"), {"child", "grid", "FILE"}, 0,
         QStringLiteral("no viewer")},
        {"library of 8000 icon groups: list", library, {"icons", "list", "FILE"}, 0, QStringLiteral(": 8000 icons\n")},
        {"library of 8000 icon groups: extract", library,
         {"icons", "extract", "FILE", "--format", "png", "-o", "OUT"}, 0, QStringLiteral("many-7999-16.png\n")},
        {"library of 8000 icon groups: viewer", library, {"child", "grid", "FILE"}, 0,
         QStringLiteral("Graphic Viewer [many.dll] {Icons/Frames = 8000}\n")},
    };
}

// The command with its stand-ins replaced.
inline QStringList commandLine(QStringList command, const QString& icons, const QString& child, const QString& file,
                               const QString& out)
{
    for (QString& a : command) {
        if (a == u"icons")
            a = icons;
        else if (a == u"engine")
            a = icons + QStringLiteral("-engine");  // installed beside the front end
        else if (a == u"child")
            a = child;
        else if (a == u"FILE")
            a = file;
        else if (a == u"OUT")
            a = out;
        else if (a.startsWith(u"OUT/"))
            a = out + a.mid(3);
    }
    return command;
}

}  // namespace fern::test::amplification
