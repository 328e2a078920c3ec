/*
 * Reads ICO and CUR directories and decodes their stored images, which are either PNG streams or
 * DIBs with an AND mask. readIconDirectory keeps only entries whose image lies inside the file and
 * whose header parses, taking the depth from that header. chooseIconEntry ranks entries by
 * closeness to 32x32. readIcoFile tries entries in that order until one decodes. Decoded images
 * come back as ARGB32 colour plus a Grayscale8 mask in which 255 marks a transparent pixel.
 */
#include "icoreader.h"

#include "dib.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdlib>

namespace fern {

namespace {
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kMaxIconSide = 1024;

bool isPng(ByteView v) { return v.startsWith(reinterpret_cast<const char*>(kPngSignature), 8); }

// Width and height are read from the IHDR chunk, right after the 8-byte signature and the chunk's
// length and type, so the size check runs before the PNG decoder allocates pixels.
std::optional<IconImage> decodePng(ByteView data)
{
    // Check the declared size before any pixel is allocated.
    auto width = data.be32(16), height = data.be32(20);
    if (!width || !height || !data.startsWith("IHDR", 4, 12))
        return std::nullopt;
    if (*width == 0 || *height == 0 || *width > kMaxIconSide || *height > kMaxIconSide)
        return std::nullopt;
    // fromRawData wraps the bytes without copying them; both the buffer and the reader end within
    // this call, while data is still alive.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage img = reader.read();
    if (img.isNull())
        return std::nullopt;
    IconImage icon;
    icon.color = img.convertToFormat(QImage::Format_ARGB32);
    icon.hasAlpha = img.hasAlphaChannel();
    icon.bitCount = 32;
    // PNG entries carry no AND mask, so one is derived here: a pixel counts as transparent only
    // when its alpha is exactly 0.
    icon.mask = QImage(icon.color.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < icon.color.height(); ++y) {
        const auto* c = reinterpret_cast<const QRgb*>(icon.color.constScanLine(y));
        uchar* m = icon.mask.scanLine(y);
        for (int x = 0; x < icon.color.width(); ++x)
            m[x] = qAlpha(c[x]) == 0 ? 255 : 0;
    }
    return icon;
}
}  // namespace

std::optional<std::vector<IconDirEntry>> readIconDirectory(ByteView file)
{
    auto reserved = file.u16(0), type = file.u16(2), count = file.u16(4);
    // Reserved must be 0, type must be 1 (icon) or 2 (cursor), and a zero count is rejected.
    if (!reserved || *reserved != 0 || !type || (*type != 1 && *type != 2) || !count || *count == 0)
        return std::nullopt;
    std::vector<IconDirEntry> entries;
    for (unsigned i = 0; i < *count; ++i) {
        // Each entry is 16 bytes after the 6-byte header, so entry 3 starts at 6 + 3*16 = 54. A
        // directory cut short ends the loop but keeps the entries read so far.
        uint64_t at = 6 + uint64_t(i) * 16;
        if (!file.has(at, 16))
            break;
        IconDirEntry e;
        // A stored width or height of 0 means 256.
        e.width = file.data()[at] ? file.data()[at] : 256;
        e.height = file.data()[at + 1] ? file.data()[at + 1] : 256;
        e.colorCount = file.data()[at + 2];
        uint16_t planesOrX = file.le16(size_t(at) + 4), bitsOrY = file.le16(size_t(at) + 6);
        // In a cursor the planes and depth fields hold the hotspot x and y instead.
        if (*type == 2)
            e.hotspot = QPoint(planesOrX, bitsOrY);
        else
            e.bitCount = bitsOrY;
        e.bytes = file.le32(size_t(at) + 8);
        e.offset = file.le32(size_t(at) + 12);
        // Entries that are empty, point past the file, or have a header that does not parse are
        // skipped rather than failing the whole directory.
        if (e.bytes == 0 || !file.has(e.offset, e.bytes))
            continue;
        // The directory's depth is often 0 or wrong; the image's own header is the truth.
        if (auto peek = peekIconImage(file.sub(e.offset, e.bytes)))
            e.bitCount = peek->bitCount;
        else
            continue;
        entries.push_back(e);
    }
    if (entries.empty())
        return std::nullopt;
    return entries;
}

int chooseIconEntry(const std::vector<IconDirEntry>& entries)
{
    int best = -1;
    // The distance is measured from 32x32 as the sum of the width and height gaps. Ties go to the
    // deeper image, then to the wider one. Example: 48x48 and 16x16 at 32 bits both have distance
    // 32, so the wider 48x48 wins. Returns -1 only for an empty list.
    auto distance = [](const IconDirEntry& e) { return std::abs(e.width - 32) + std::abs(e.height - 32); };
    for (int i = 0; i < int(entries.size()); ++i) {
        const IconDirEntry& e = entries[size_t(i)];
        if (best < 0) {
            best = i;
            continue;
        }
        const IconDirEntry& b = entries[size_t(best)];
        int de = distance(e), db = distance(b);
        if (de < db || (de == db && e.bitCount > b.bitCount) ||
            (de == db && e.bitCount == b.bitCount && e.width > b.width))
            best = i;
    }
    return best;
}

std::optional<IconDirEntry> peekIconImage(ByteView data)
{
    IconDirEntry e;
    if (isPng(data)) {
        auto w = data.be32(16), h = data.be32(20);
        if (!w || !h)
            return std::nullopt;
        // A PNG's declared size is clamped to 2^20 so it fits in an int; decodePng later rejects
        // anything over kMaxIconSide.
        e.width = int(std::min<uint32_t>(*w, 1u << 20));
        e.height = int(std::min<uint32_t>(*h, 1u << 20));
        e.bitCount = 32;
        return e;
    }
    auto info = peekDibHeader(data, true);
    if (!info)
        return std::nullopt;
    e.width = info->width;
    e.height = info->height;
    e.bitCount = info->bitCount;
    return e;
}

std::optional<IconImage> decodeIconImage(ByteView data)
{
    if (isPng(data))
        return decodePng(data);
    auto info = peekDibHeader(data, true);
    // The side limit is checked on the header before decodeDib allocates anything.
    if (!info || info->width > kMaxIconSide || info->height > kMaxIconSide)
        return std::nullopt;
    auto dib = decodeDib(data, std::nullopt, true);
    if (!dib)
        return std::nullopt;
    IconImage icon;
    icon.color = std::move(dib->image);
    icon.mask = std::move(dib->mask);
    icon.hasAlpha = dib->hasAlpha;
    icon.bitCount = dib->bitCount;
    return icon;
}

std::optional<IconImage> readIcoFile(ByteView file)
{
    auto entries = readIconDirectory(file);
    if (!entries)
        return std::nullopt;
    // Try the best entry first, then the others, so that one damaged image does not hide a
    // good one.
    std::vector<IconDirEntry> left = *entries;
    while (!left.empty()) {
        int pick = chooseIconEntry(left);
        const IconDirEntry& e = left[size_t(pick)];
        if (auto icon = decodeIconImage(file.sub(e.offset, e.bytes))) {
            // The hotspot comes from the directory entry, since the stored image does not carry
            // one.
            icon->hotspot = e.hotspot;
            return icon;
        }
        left.erase(left.begin() + pick);
    }
    return std::nullopt;
}

}  // namespace fern
