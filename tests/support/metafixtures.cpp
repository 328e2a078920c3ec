// SPDX-License-Identifier: GPL-3.0-or-later
#include "metafixtures.h"

namespace fern::test {

// The record size counts 16-bit words: 3 for the size and function, one per parameter, and the
// tail rounded up; 2 parameters and a 5-byte tail give 3 + 2 + 3 = 8 words.
QByteArray wmfRecord(int function, const QList<int>& params, const QByteArray& tail)
{
    QByteArray b;
    put32(b, uint32_t(3 + params.size() + (tail.size() + 1) / 2));
    put16(b, function);
    for (int p : params)
        put16(b, p);
    b += tail;
    // An odd tail is padded with a zero byte so the record fills whole words.
    if (tail.size() % 2)
        put8(b, 0);
    return b;
}

QByteArray emfRecord(int type, const QList<uint32_t>& body, const QByteArray& tail)
{
    QByteArray b;
    // The tail is rounded up to a multiple of 4: 5 bytes become 8.
    const int padded = (int(tail.size()) + 3) & ~3;
    put32(b, uint32_t(type));
    // The size is in bytes: 8 for type and size, 4 per body word and the padded tail;
    // emfRecord(37, {1}) is 12 bytes.
    put32(b, uint32_t(8 + 4 * body.size() + padded));
    for (uint32_t v : body)
        put32(b, v);
    b += tail;
    b += QByteArray(padded - tail.size(), '\0');
    return b;
}

QByteArray makeClaimingRleDib(int width, int height)
{
    QByteArray b;
    put32(b, 40);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, 8);
    // Compression 1 is RLE8; the image size and resolutions stay 0.
    put32(b, 1);  // BI_RLE8
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    // Two colours used, so two 4-byte palette entries follow the 40-byte header.
    put32(b, 2);  // colours used
    put32(b, 0);
    put32(b, 0x00FFFFFF);  // 0 white
    put32(b, 0x000000FF);  // 1 red
    // Each of four rows holds four runs of 255 pixels of index 1, 1020 pixels in all, before its
    // end-of-line pair.
    for (int row = 0; row < 4; ++row) {
        for (int run = 0; run < 4; ++run) {
            put8(b, 255);
            put8(b, 1);
        }
        put8(b, 0);  // end of line
        put8(b, 0);
    }
    // The bitmap ends after four rows, so the stored data stays a few dozen bytes whatever height
    // is claimed.
    put8(b, 0);  // end of bitmap
    put8(b, 1);
    return b;
}

namespace {
void record(QByteArray& b, int function, const QList<int>& params) { b += wmfRecord(function, params); }
// A colour reference spans two 16-bit words: red and green in the low one, blue in the high one.
void colorRefWords(QList<int>& params, QRgb c)
{
    params << (qRed(c) | (qGreen(c) << 8)) << qBlue(c);
}

// The standard header before records, and the placeable header before that when asked.
QByteArray wmfFile(const QByteArray& recs, int placeableW = 0, int placeableH = 0, int inch = 0, int objects = 2)
{
    QByteArray b;
    // The placeable header is written only when inch is positive: key, handle, bounding box from
    // 0,0 to the given size, units per inch, reserved and checksum.
    if (inch > 0) {
        put32(b, 0x9AC6CDD7u);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        put16(b, placeableW);
        put16(b, placeableH);
        put16(b, inch);
        put32(b, 0);
        put16(b, 0);
    }
    // The standard header: memory metafile, 9 words long, version 0x0300.
    put16(b, 1);
    put16(b, 9);
    put16(b, 0x0300);
    // The file size in words counts the 18-byte standard header and the records, not the placeable
    // header.
    put32(b, uint32_t((18 + recs.size()) / 2));
    put16(b, objects);
    put32(b, 32);
    put16(b, 0);
    return b + recs;
}

QByteArray wmfBody(int w, int h, QRgb fill, bool setWindow)
{
    QByteArray recs;
    if (setWindow) {
        // Window origin 0,0 and extent; WMF parameters run y before x, hence h then w.
        record(recs, 0x020B, {0, 0});
        record(recs, 0x020C, {h, w});
    }
    // Brush parameters: style 0 (solid), the colour's two words, hatch 0.
    QList<int> brush{0};
    colorRefWords(brush, fill);
    brush << 0;
    record(recs, 0x02FC, brush);      // CREATEBRUSHINDIRECT solid
    // New objects take the lowest free slot, so the brush is slot 0 and the pen slot 1.
    record(recs, 0x012D, {0});        // SELECTOBJECT 0
    // Pen style 5 draws nothing, so only the brush fills the rectangle.
    record(recs, 0x02FA, {5, 0, 0, 0, 0});  // CREATEPENINDIRECT null pen
    record(recs, 0x012D, {1});
    record(recs, 0x041B, {h, w, 0, 0});  // RECTANGLE bottom, right, top, left
    record(recs, 0x0626, {0x0F, 4, 0x4141, 0x4141});  // an ESCAPE that must be ignored
    // Function 0 is the end record, 3 words long.
    record(recs, 0x0000, {});
    return recs;
}
}  // namespace

QByteArray makePlaceableWmf(int w, int h, int inch, QRgb fill) { return wmfFile(wmfBody(w, h, fill, true), w, h, inch); }

QByteArray makeBusyWmf(int shapes)
{
    QByteArray recs;
    record(recs, 0x020B, {0, 0});
    record(recs, 0x020C, {2000, 3000});
    QByteArray fontRec;
    // 28 words: 3 of header, 9 of height, width, escapement, orientation, weight and two packed
    // 32-bit fields, 16 of face name.
    put32(fontRec, uint32_t(3 + 9 + 16));
    put16(fontRec, 0x02FB);
    for (int v : {-60, 0, 0, 0, 400})
        put16(fontRec, v);
    put32(fontRec, 0);
    put32(fontRec, 0);
    QByteArray face("Arial");
    // The face name is padded with zeros to 32 bytes.
    face.resize(32, '\0');
    fontRec += face;
    recs += fontRec;  // slot 0
    record(recs, 0x012D, {0});
    // Each shape creates a brush in slot 1 and deletes it afterwards, so the next brush reuses
    // slot 1 while the font stays in slot 0.
    for (int i = 0; i < shapes; ++i) {
        QList<int> brush{0};
        colorRefWords(brush, qRgb((i * 37) % 256, (i * 91) % 256, (i * 53) % 256));
        brush << 0;
        record(recs, 0x02FC, brush);  // slot 1
        record(recs, 0x012D, {1});
        // Prime steps scatter the shapes; x stays below 2900 and y below 1900, so each shape fits
        // the 3000 x 2000 window.
        int x = (i * 131) % 2900, y = (i * 71) % 1900;
        switch (i % 3) {
        case 0: record(recs, 0x041B, {y + 80, x + 90, y, x}); break;
        case 1: record(recs, 0x0418, {y + 60, x + 100, y, x}); break;
        default: record(recs, 0x0324, {3, x, y, x + 80, y + 10, x + 40, y + 90}); break;
        }
        record(recs, 0x01F0, {1});
        if (i % 50 == 0) {
            QByteArray text("Fernscope");
            QList<int> params{int(text.size())};
            // Text goes two bytes to a word, low byte first; the 9 bytes of the string give 5
            // words, the last padded with 0.
            for (int k = 0; k < text.size(); k += 2)
                params << (uchar(text[k]) | (k + 1 < text.size() ? uchar(text[k + 1]) << 8 : 0));
            // The text's count and string come first, then y before x.
            params << y << x;
            record(recs, 0x0521, params);
        }
    }
    record(recs, 0x0000, {});
    // The bounding box matches the window at 1440 units per inch.
    return wmfFile(recs, 3000, 2000, 1440);
}

QByteArray makeWmf(const QByteArray& records, int w, int h, int objects)
{
    // The end record is added here, so records need not hold one.
    return wmfFile(records + wmfRecord(0x0000, {}), w, h, 1440, objects);
}

// With inch left at 0 no placeable header is written.
QByteArray makePlainWmf(int w, int h, QRgb fill) { return wmfFile(wmfBody(w, h, fill, true)); }

QByteArray makeEmf(int frameW, int frameH, QRgb fill)
{
    // The rectangle is drawn in device pixels at a tenth of the frame: a 5000-unit frame gives
    // 500.
    const int devW = frameW / 10, devH = frameH / 10;
    // A colour reference puts red in the low byte and blue in the third.
    uint32_t cref = uint32_t(qRed(fill) | (qGreen(fill) << 8) | (qBlue(fill) << 16));
    QByteArray recs;
    // Body: object index 1, style 0 (solid), the colour, hatch 0.
    recs += emfRecord(39, {1, 0, cref, 0});               // CREATEBRUSHINDIRECT ih 1, solid
    recs += emfRecord(37, {1});                           // SELECTOBJECT 1
    // The high bit names a stock object rather than a slot in the handle table.
    recs += emfRecord(37, {0x80000008u});                 // SELECTOBJECT NULL_PEN
    recs += emfRecord(43, {0, 0, uint32_t(devW), uint32_t(devH)});  // RECTANGLE
    recs += emfRecord(70, {4, 0x2B464D45u});              // GDICOMMENT, ignored
    return makeEmfOf(recs, frameW, frameH);
}

QByteArray makeEmfOf(const QByteArray& records, int frameW, int frameH)
{
    // Reference device: 1000 x 1000 pixels on 100 x 100 mm, so 1 HIMETRIC = 0.1 pixel.
    const int devW = frameW / 10, devH = frameH / 10;
    // End record body: no palette entries, their offset 16 and a last size of 20, the record's own
    // byte length.
    QByteArray recs = records + emfRecord(14, {0, 16, 20});  // EOF
    QByteArray h;
    // Header record type 1, 88 bytes long; the device-unit bounds come first, then the frame in
    // HIMETRIC.
    put32(h, 1);
    put32(h, 88);
    put32(h, 0);
    put32(h, 0);
    put32(h, uint32_t(devW));
    put32(h, uint32_t(devH));
    put32(h, 0);
    put32(h, 0);
    put32(h, uint32_t(frameW));
    put32(h, uint32_t(frameH));
    put32(h, 0x464D4520u);
    put32(h, 0x10000);
    // The file length counts the 88-byte header and every record, the end record included.
    put32(h, uint32_t(88 + recs.size()));
    put32(h, 7);
    put16(h, 2);
    put16(h, 0);
    put32(h, 0);
    put32(h, 0);
    put32(h, 0);
    // Reference device size in pixels, then in millimetres.
    put32(h, 1000);
    put32(h, 1000);
    put32(h, 100);
    put32(h, 100);
    return h + recs;
}

}  // namespace fern::test
