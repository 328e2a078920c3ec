#pragma once
// Small files that claim or hold far more than they show, and the runs of the real programs
// over them: shared by the amplification test (which bounds each run's processor time and
// peak memory) and its benchmark (which reports the times).

#include "fixtures.h"
#include "metafixtures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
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
