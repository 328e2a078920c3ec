// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QtEndian>

namespace fern::test {

// The put helpers append little-endian values. put32(0x12345678) appends the bytes 78 56 34 12.
void put8(QByteArray& b, int v) { b.append(char(v & 0xFF)); }
void put16(QByteArray& b, int v)
{
    put8(b, v);
    put8(b, v >> 8);
}
void put32(QByteArray& b, uint32_t v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

namespace {
// Appends zero bytes until the size is a multiple of 4, for example from 10 bytes to 12.
void pad4(QByteArray& b)
{
    while (b.size() % 4)
        put8(b, 0);
}

// Lists each distinct colour once, in the order first met scanning row by row. Alpha is forced to
// 0xFF, so colours that differ only in alpha share an entry. Every later palette lookup applies
// the same forcing so that indexOf finds them.
QVector<QRgb> paletteOf(const QImage& img)
{
    QVector<QRgb> pal;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y) | 0xFF000000u;
            if (!pal.contains(c))
                pal.append(c);
        }
    return pal;
}

// RLE8/RLE4 with encoded runs only: enough to exercise the decoder's main path.
QByteArray rle(const QImage& img, const QVector<QRgb>& pal, bool four)
{
    QByteArray out;
    // Rows go bottom-up, as in a bottom-up DIB.
    for (int y = img.height() - 1; y >= 0; --y) {
        int x = 0;
        while (x < img.width()) {
            int idx = int(pal.indexOf(img.pixel(x, y) | 0xFF000000u));
            int run = 1;
            // A run ends at a colour change, at the row end, or at 255 pixels, since the count
            // must fit in one byte.
            while (x + run < img.width() && run < 255 && int(pal.indexOf(img.pixel(x + run, y) | 0xFF000000u)) == idx)
                ++run;
            put8(out, run);
            // For RLE4 the index is put in both nibbles, so every pixel of the run gets the same
            // colour.
            put8(out, four ? (idx << 4 | idx) : idx);
            x += run;
        }
        // A 0,0 pair ends each row, and the 0,1 pair after the loop ends the bitmap.
        put8(out, 0);
        put8(out, 0);
    }
    put8(out, 0);
    put8(out, 1);
    return out;
}
}  // namespace

// Builds a headerless DIB: an info header, then the palette or bit masks, then the pixel rows,
// then an optional 1-bit mask. The form chooses the header type, the row order and the
// compression. When a mask is given, the height is doubled and alpha is kept, as for an icon
// image.
QByteArray makeDib(const QImage& source, int bpp, DibForm form, const QImage* mask)
{
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    // V5Alpha counts as an icon here only so that the 32-bit alpha byte is written.
    const bool icon = mask != nullptr || form == DibForm::V5Alpha;
    QVector<QRgb> pal = bpp <= 8 ? paletteOf(img) : QVector<QRgb>();
    // The palette is always written at full size 1 << bpp. Unused slots are black, so 4 bpp with 3
    // colours still gives 16 entries.
    const int palSize = bpp <= 8 ? (1 << bpp) : 0;
    QByteArray pixels;
    int compression = 0;
    if (form == DibForm::Rle) {
        // Compression 1 is RLE8 and 2 is RLE4, matching the four flag passed to rle.
        compression = bpp == 8 ? 1 : 2;
        pixels = rle(img, pal, bpp == 4);
    } else {
        // Each row is padded to a multiple of 4 bytes. For w = 5 at 24 bpp: (120 + 31) / 32 = 4
        // words, so 16 bytes, 15 of them pixels.
        const int stride = ((w * bpp + 31) / 32) * 4;
        for (int r = 0; r < h; ++r) {
            // A TopDown DIB stores row 0 first; every other form stores the bottom row first.
            int y = form == DibForm::TopDown ? r : h - 1 - r;
            QByteArray row(stride, 0);
            for (int x = 0; x < w; ++x) {
                QRgb c = img.pixel(x, y);
                switch (bpp) {
                // At 1 bpp the leftmost pixel goes in the highest bit. At 4 bpp the left pixel of
                // each pair goes in the high nibble.
                case 1: row[x / 8] = char(row[x / 8] | (pal.indexOf(c | 0xFF000000u) << (7 - x % 8))); break;
                case 4: row[x / 2] = char(row[x / 2] | (pal.indexOf(c | 0xFF000000u) << (x % 2 ? 0 : 4))); break;
                case 8: row[x] = char(pal.indexOf(c | 0xFF000000u)); break;
                case 16: {
                    // 565 keeps 6 bits of green. Otherwise the layout is 555 with the top bit
                    // clear. White becomes 0xFFFF in 565 and 0x7FFF in 555.
                    int v = form == DibForm::Bitfields565
                                ? ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3)
                                : ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                    row[2 * x] = char(v & 0xFF);
                    row[2 * x + 1] = char(v >> 8);
                    break;
                }
                case 24:
                    row[3 * x] = char(qBlue(c));
                    row[3 * x + 1] = char(qGreen(c));
                    row[3 * x + 2] = char(qRed(c));
                    break;
                case 32:
                    row[4 * x] = char(qBlue(c));
                    row[4 * x + 1] = char(qGreen(c));
                    row[4 * x + 2] = char(qRed(c));
                    // The fourth byte carries alpha only for icons and V5Alpha. A plain 32-bit BMP
                    // gets 0 there.
                    row[4 * x + 3] = char(icon || form == DibForm::V5Alpha ? qAlpha(c) : 0);
                    break;
                }
            }
            pixels += row;
        }
        // The mask rows follow the colour rows, always bottom-up at 1 bpp with 4-byte padding. A
        // bit is set wherever the mask pixel is not black.
        if (mask) {
            const int mstride = ((w + 31) / 32) * 4;
            for (int y = h - 1; y >= 0; --y) {
                QByteArray row(mstride, 0);
                for (int x = 0; x < w; ++x)
                    if (qGray(mask->pixel(x, y)) > 0)
                        row[x / 8] = char(row[x / 8] | (1 << (7 - x % 8)));
                pixels += row;
            }
        }
        if (form == DibForm::Bitfields565)
            compression = 3;
    }
    QByteArray b;
    // With a mask the stated height covers both the colour and the mask rows, hence 2 * h. A
    // negative height marks top-down rows.
    const int height = mask ? 2 * h : (form == DibForm::TopDown ? -h : h);
    // The 12-byte core header uses 16-bit sizes and 3-byte palette entries with no reserved byte.
    if (form == DibForm::Core) {
        put32(b, 12);
        put16(b, w);
        put16(b, height);
        put16(b, 1);
        put16(b, bpp);
        for (int i = 0; i < palSize; ++i) {
            QRgb c = i < pal.size() ? pal[i] : 0;
            put8(b, qBlue(c));
            put8(b, qGreen(c));
            put8(b, qRed(c));
        }
    } else {
        const bool v5 = form == DibForm::V5Alpha;
        put32(b, v5 ? 124 : 40);
        put32(b, uint32_t(w));
        put32(b, uint32_t(height));
        put16(b, 1);
        put16(b, bpp);
        // V5Alpha always states compression 3 and supplies its masks inside the 124-byte header.
        put32(b, uint32_t(v5 ? 3 : compression));
        put32(b, uint32_t(pixels.size()));
        put32(b, 0);
        put32(b, 0);
        // Colours used is the full palette size for indexed formats, and 0 otherwise.
        put32(b, uint32_t(bpp <= 8 ? palSize : 0));
        put32(b, 0);
        // The four masks fill bytes 40 to 55 of the V5 header, and the rest of its 124 bytes stay
        // zero.
        if (v5) {
            put32(b, 0x00FF0000);
            put32(b, 0x0000FF00);
            put32(b, 0x000000FF);
            put32(b, 0xFF000000);
            b.append(QByteArray(124 - 56, 0));
        }
        // Bitfields565 puts its three masks right after the 40-byte header, where makeBmp also
        // counts them.
        if (form == DibForm::Bitfields565) {
            put32(b, 0xF800);
            put32(b, 0x07E0);
            put32(b, 0x001F);
        }
        for (int i = 0; i < palSize; ++i) {
            QRgb c = i < pal.size() ? pal[i] : 0;
            put8(b, qBlue(c));
            put8(b, qGreen(c));
            put8(b, qRed(c));
            put8(b, 0);
        }
    }
    return b + pixels;
}

// Wraps a DIB in the 14-byte file header. For 8 bpp Info the pixel offset is 14 + 40 + 256 * 4 =
// 1078.
QByteArray makeBmp(const QImage& img, int bpp, DibForm form)
{
    QByteArray dib = makeDib(img, bpp, form);
    // Pixels start after header and palette (and masks).
    int headerSize = int(qFromLittleEndian<quint32>(dib.constData()));
    // The palette size is derived the same way makeDib writes it, at the full 1 << bpp entries.
    int palSize = bpp <= 8 ? (1 << bpp) * (form == DibForm::Core ? 3 : 4) : 0;
    int masks = form == DibForm::Bitfields565 ? 12 : 0;
    QByteArray b("BM");
    put32(b, uint32_t(14 + dib.size()));
    put32(b, 0);
    put32(b, uint32_t(14 + headerSize + palSize + masks));
    return b + dib;
}

// Always passes a mask, so the DIB has the doubled height of an icon image. When none is given, an
// all-black mask is used, which leaves every mask bit clear. The hotspots stay 0.
IcoImage icoImage(const QImage& img, int bpp, const QImage* mask)
{
    QImage none(img.size(), QImage::Format_Grayscale8);
    none.fill(0);
    return {makeDib(img, bpp, DibForm::Info, mask ? mask : &none), img.width(), img.height(), bpp, 0, 0};
}

// PNG data is stored as is, stated as 32 bits per pixel with hotspots 0.
IcoImage pngImage(const QImage& img)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return {png, img.width(), img.height(), 32, 0, 0};
}

// Writes the 6-byte header, one 16-byte entry per image, and then all image data in entry order.
// Each offset is the running sum, so two images of 100 and 200 bytes sit at 38 and 138.
QByteArray makeIco(const std::vector<IcoImage>& images, bool cursor)
{
    QByteArray b;
    put16(b, 0);
    put16(b, cursor ? 2 : 1);
    put16(b, int(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const IcoImage& i : images) {
        // A width or height of 256 or more is stored as 0.
        put8(b, i.width >= 256 ? 0 : i.width);
        put8(b, i.height >= 256 ? 0 : i.height);
        put8(b, 0);
        put8(b, 0);
        // A cursor (type 2) puts its hotspot where an icon (type 1) puts planes and bit count.
        put16(b, cursor ? i.hotspotX : 1);
        put16(b, cursor ? i.hotspotY : i.bitCount);
        put32(b, uint32_t(i.data.size()));
        put32(b, offset);
        offset += uint32_t(i.data.size());
    }
    for (const IcoImage& i : images)
        b += i.data;
    return b;
}

QByteArray makeAni(const std::vector<QByteArray>& frames, const std::vector<int>& sequence,
                   const std::vector<int>& rates, int declaredSteps)
{
    // A RIFF chunk is a four-character id, a 32-bit length and the body. Odd bodies get one pad
    // byte that the length does not count.
    auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray c(id, 4);
        put32(c, uint32_t(body.size()));
        c += body;
        if (body.size() % 2)
            put8(c, 0);
        return c;
    };
    // A negative declaredSteps takes the sequence length, or the frame count when there is no
    // sequence. Other values let a test state a count that differs from the data.
    int steps = declaredSteps >= 0 ? declaredSteps : int(sequence.empty() ? frames.size() : sequence.size());
    QByteArray anih;
    // The header is nine 32-bit fields, 36 bytes including the size field itself.
    put32(anih, 36);
    put32(anih, uint32_t(frames.size()));
    put32(anih, uint32_t(steps));
    put32(anih, 0);
    put32(anih, 0);
    put32(anih, 0);
    put32(anih, 0);
    put32(anih, 10);
    // The flags gain the value 2 only when a seq chunk is written.
    put32(anih, sequence.empty() ? 1 : 3);
    QByteArray body("ACON");
    body += chunk("anih", anih);
    if (!rates.empty()) {
        QByteArray r;
        for (int v : rates)
            put32(r, uint32_t(v));
        body += chunk("rate", r);
    }
    if (!sequence.empty()) {
        QByteArray s;
        for (int v : sequence)
            put32(s, uint32_t(v));
        body += chunk("seq ", s);
    }
    QByteArray fram("fram");
    for (const QByteArray& f : frames)
        fram += chunk("icon", f);
    // The frames go inside a LIST chunk of type fram, each as an icon chunk, after anih, rate and
    // seq.
    body += chunk("LIST", fram);
    return chunk("RIFF", body);
}

namespace {
// Uses the ICO directory layout, except that each 14-byte entry ends in a 2-byte resource id
// instead of a file offset. The ids run from firstId, matching the numbering in resourcesOf.
QByteArray groupDirectory(const std::vector<IcoImage>& images, int firstId)
{
    QByteArray g;
    put16(g, 0);
    put16(g, 1);
    put16(g, int(images.size()));
    int id = firstId;
    for (const IcoImage& i : images) {
        put8(g, i.width >= 256 ? 0 : i.width);
        put8(g, i.height >= 256 ? 0 : i.height);
        put8(g, 0);
        put8(g, 0);
        put16(g, 1);
        put16(g, i.bitCount);
        put32(g, uint32_t(i.data.size()));
        put16(g, id++);
    }
    return g;
}

struct Resource {
    int type, id;
    QByteArray data;
};

// Type 3 entries hold the image data and type 14 entries hold the group directories, with all
// images listed first. For groups of 2 and 1 images: images 1, 2 and 3, then group 100 naming 1
// and 2 and group 101 naming 3.
std::vector<Resource> resourcesOf(const IconGroups& groups)
{
    std::vector<Resource> icons, dirs;
    int id = 1;
    for (size_t g = 0; g < groups.size(); ++g) {
        dirs.push_back({14, int(g) + 100, groupDirectory(groups[g], id)});
        for (const IcoImage& i : groups[g])
            icons.push_back({3, id++, i.data});
    }
    icons.insert(icons.end(), dirs.begin(), dirs.end());
    return icons;
}
}  // namespace

// Builds a minimal image with one section holding a three-level resource tree (type, id, language)
// and the data. The offsets are precomputed from the counts so that each level can point at the
// next before it is written.
QByteArray makePe(const IconGroups& groups, bool plus)
{
    const std::vector<Resource> res = resourcesOf(groups);
    const uint32_t sectionRva = 0x1000, fileAlign = 0x200;
    // The resource section: root, one directory per type, one language directory per
    // resource, the data entries, then the data.
    std::vector<int> types = {3, 14};
    auto count = [&](int t) { return int(std::count_if(res.begin(), res.end(), [t](const Resource& r) { return r.type == t; })); };
    // The root is a 16-byte header plus one 8-byte entry for each of the two types.
    const uint32_t rootSize = 16 + 8 * 2;
    uint32_t typeDirs = 0;
    for (int t : types)
        typeDirs += 16 + 8 * uint32_t(count(t));
    // Each resource gets its own language directory of 16 + 8 bytes and one 16-byte data entry.
    const uint32_t langDirs = uint32_t(res.size()) * (16 + 8);
    const uint32_t dataEntries = uint32_t(res.size()) * 16;
    uint32_t dataAt = rootSize + typeDirs + langDirs + dataEntries;

    QByteArray sec;
    auto dirHeader = [&](int ids) {
        put32(sec, 0);
        put32(sec, 0);
        put16(sec, 0);
        put16(sec, 0);
        put16(sec, 0);
        put16(sec, ids);
    };
    dirHeader(2);
    uint32_t typeDirAt = rootSize;
    for (int t : types) {
        put32(sec, uint32_t(t));
        // The high bit marks an offset to a subdirectory rather than to a data entry.
        put32(sec, 0x80000000u | typeDirAt);
        typeDirAt += 16 + 8 * uint32_t(count(t));
    }
    uint32_t langAt = rootSize + typeDirs;
    std::vector<const Resource*> order;
    for (int t : types) {
        dirHeader(count(t));
        for (const Resource& r : res) {
            if (r.type != t)
                continue;
            put32(sec, uint32_t(r.id));
            // The language directories are laid out in the order resources are met here, 24 bytes
            // each. order records that sequence for the later loops.
            put32(sec, 0x80000000u | (langAt + uint32_t(order.size()) * 24));
            order.push_back(&r);
        }
    }
    const uint32_t entriesAt = rootSize + typeDirs + langDirs;
    for (size_t i = 0; i < order.size(); ++i) {
        dirHeader(1);
        put32(sec, 0x409);
        // Without the high bit this points at the i-th data entry.
        put32(sec, entriesAt + uint32_t(i) * 16);
    }
    uint32_t at = dataAt;
    for (const Resource* r : order) {
        // Data entries hold addresses relative to the image, hence the section RVA added to the
        // offset.
        put32(sec, sectionRva + at);
        put32(sec, uint32_t(r->data.size()));
        put32(sec, 0);
        put32(sec, 0);
        // Rounding to 4 matches the pad4 applied after each datum below.
        at += uint32_t((r->data.size() + 3) & ~3);
    }
    for (const Resource* r : order) {
        sec += r->data;
        pad4(sec);
    }
    // The raw section is padded to the file alignment, while the virtual size below stays the
    // unpadded size.
    QByteArray rawSection = sec;
    while (rawSection.size() % fileAlign)
        put8(rawSection, 0);

    QByteArray b("MZ");
    b.append(QByteArray(0x3C - 2, 0));
    // The PE signature starts at 0x40, right after the 64-byte stub.
    put32(b, 0x40);
    b.append("PE\0\0", 4);
    put16(b, plus ? 0x8664 : 0x14C);
    put16(b, 1);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    const int optSize = plus ? 240 : 224;
    put16(b, optSize);
    put16(b, 0x2102);
    QByteArray opt;
    put16(opt, plus ? 0x20B : 0x10B);
    // Padding reaches the field that counts directories, which sits 4 bytes later in the plus
    // form.
    opt.append(QByteArray((plus ? 108 : 92) - 2, 0));
    put32(opt, 16);
    for (int d = 0; d < 16; ++d) {
        // Only directory entry 2 is filled, with the section's RVA and size.
        put32(opt, d == 2 ? sectionRva : 0);
        put32(opt, d == 2 ? uint32_t(sec.size()) : 0);
    }
    b += opt;
    QByteArray name(".rsrc\0\0\0", 8);
    b += name;
    put32(b, uint32_t(sec.size()));
    put32(b, sectionRva);
    // The raw data begins at fileAlign, because the headers are padded to exactly that size below.
    put32(b, uint32_t(rawSection.size()));
    put32(b, fileAlign);
    b.append(QByteArray(16, 0));
    // The headers must fit within 0x200 bytes for this padding to place the section correctly.
    while (b.size() < int(fileAlign))
        put8(b, 0);
    return b + rawSection;
}

// Builds a resource table in which offsets and lengths count in units of 1 << shift, that is 16
// bytes, so every datum starts at and spans a multiple of 16.
QByteArray makeNe(const IconGroups& groups)
{
    const std::vector<Resource> res = resourcesOf(groups);
    const int shift = 4;
    QByteArray table;
    put16(table, shift);
    std::vector<std::pair<int, const Resource*>> placed;
    // Lay out the table first to know where the data begins.
    int typeCount = 2;
    // Shift word, an 8-byte header per type, 12 bytes per resource, and a 2-byte terminator. One
    // group of one image gives 2 + 16 + 24 + 2 = 44.
    int tableSize = 2 + typeCount * 8 + int(res.size()) * 12 + 2;
    const int neAt = 0x40, tableRel = 0x40;
    int dataAt = neAt + tableRel + tableSize;
    // Data starts at the table end rounded up to 16. For that example, 128 + 44 = 172 rounds to
    // 176.
    dataAt = (dataAt + 15) & ~15;
    int at = dataAt;
    for (int t : {3, 14}) {
        int n = int(std::count_if(res.begin(), res.end(), [t](const Resource& r) { return r.type == t; }));
        put16(table, 0x8000 | t);
        put16(table, n);
        put32(table, 0);
        for (const Resource& r : res) {
            if (r.type != t)
                continue;
            int length = (int(r.data.size()) + 15) & ~15;
            put16(table, at >> shift);
            put16(table, length >> shift);
            put16(table, 0x30);
            // The high bit marks a numeric id.
            put16(table, 0x8000 | r.id);
            put16(table, 0);
            put16(table, 0);
            placed.push_back({at, &r});
            at += length;
        }
    }
    put16(table, 0);
    QByteArray b("MZ");
    b.append(QByteArray(0x3C - 2, 0));
    put32(b, uint32_t(neAt));
    QByteArray ne("NE");
    ne.append(QByteArray(0x24 - 2, 0));
    // Offsets in the header are relative to the NE header: the resource table sits at 0x40 from
    // it.
    put16(ne, tableRel);
    put16(ne, tableRel + tableSize);  // resident names follow the resource table
    // Pads the header so that the table starts exactly at neAt + tableRel.
    ne.append(QByteArray(tableRel - ne.size(), 0));
    b += ne;
    b += table;
    while (b.size() < dataAt)
        put8(b, 0);
    for (const auto& [offset, r] : placed) {
        while (b.size() < offset)
            put8(b, 0);
        b += r->data;
    }
    while (b.size() % 16)
        put8(b, 0);
    return b;
}

// Writes an 8-bit-code GIF with a 256-entry global table. Entries beyond the image's colours are
// black. More than 256 colours are not supported.
QByteArray makeGif(const QImage& img)
{
    QVector<QRgb> pal = paletteOf(img);
    pal.resize(256);
    QByteArray b("GIF89a");
    put16(b, img.width());
    put16(b, img.height());
    put8(b, 0xF7);  // global colour table of 256 entries
    put8(b, 0);
    put8(b, 0);
    for (QRgb c : pal) {
        put8(b, qRed(c));
        put8(b, qGreen(c));
        put8(b, qBlue(c));
    }
    put8(b, 0x2C);
    put16(b, 0);
    put16(b, 0);
    put16(b, img.width());
    put16(b, img.height());
    put8(b, 0);
    // With minimum code size 8, code 256 clears and 257 ends, and codes start 9 bits wide.
    put8(b, 8);  // minimum code size
    // Literal 9-bit codes only, with a clear code often enough that the width never grows.
    QByteArray data;
    uint32_t acc = 0;
    int bits = 0;
    // Codes are packed least significant bit first, and whole bytes are flushed as they fill.
    auto code = [&](int c) {
        acc |= uint32_t(c) << bits;
        bits += 9;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    code(256);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // After a clear, each code but the first adds a table entry from 258 upwards. 250
            // codes add at most 249, reaching 506, below the 512 at which the decoder would widen
            // codes to 10 bits.
            if (sinceClear == 250) {
                code(256);
                sinceClear = 0;
            }
            code(int(pal.indexOf(img.pixel(x, y) | 0xFF000000u)));
            ++sinceClear;
        }
    code(257);
    // Any bits left over go out in a final byte, with the unused high bits zero.
    if (bits > 0)
        data.append(char(acc & 0xFF));
    // The data is cut into sub-blocks of at most 255 bytes, each preceded by its length.
    for (int i = 0; i < data.size(); i += 255) {
        QByteArray block = data.mid(i, 255);
        put8(b, int(block.size()));
        b += block;
    }
    // A zero-length block ends the image data, and 0x3B ends the file.
    put8(b, 0);
    put8(b, 0x3B);
    return b;
}

QImage solidImage(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Returns the path whether or not opening or writing succeeded.
QString writeFixture(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir + u'/' + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return f.fileName();
}

// A teal field with yellow diagonals where (x + y) % 5 == 0, plus a red top-left pixel and, when w
// > 1, a blue bottom-right one. A flipped or mirrored decode therefore moves these distinct
// corners. At most four colours appear, so the pattern fits a 4-bit palette.
QImage patternImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(0, 128, 128));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y) % 5 == 0)
                img.setPixel(x, y, qRgb(255, 255, 0));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    if (w > 1)
        img.setPixel(w - 1, h - 1, qRgb(0, 0, 255));
    return img;
}

}  // namespace fern::test
