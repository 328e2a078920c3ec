// SPDX-License-Identifier: GPL-3.0-or-later
#include "diblayout.h"

#include <algorithm>

namespace fern {

using namespace dibheader;

std::optional<DibLayout> readDibLayout(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask)
{
    auto hdr = readHeader(dib);
    if (!hdr)
        return std::nullopt;
    DibLayout l;
    Header& h = l.h;
    h = *hdr;
    // Icons stack image and AND mask bottom-up in a doubled height, so a top-down icon is rejected
    // and the height is halved before the size check.
    if (withMask) {
        if (h.topDown)
            return std::nullopt;
        h.height /= 2;
    }
    if (!imageSizeAllowed(h.width, h.height))
        return std::nullopt;
    l.rle = h.compression == BiRle8 || h.compression == BiRle4;
    // Run-length data must be bottom-up and outside icons, and its kind must match the depth: RLE8
    // only with 8 bits, RLE4 only with 4.
    if (l.rle && (h.topDown || withMask || (h.compression == BiRle8) != (h.bitCount == 8) ||
                  (h.compression == BiRle4) != (h.bitCount == 4)))
        return std::nullopt;
    l.fields = h.compression == BiBitfields || h.compression == BiAlphaBitfields;
    if (!l.rle && !l.fields && h.compression != BiRgb)
        return std::nullopt;
    if (l.fields && h.bitCount != 16 && h.bitCount != 32)
        return std::nullopt;

    uint64_t at = h.headerSize;
    // A 40-byte header has no room for masks, so they follow it. There are three for BI_BITFIELDS
    // and four for BI_ALPHABITFIELDS, and the palette or pixels start after them.
    if (l.fields && h.headerSize == 40) {
        const int n = h.compression == BiAlphaBitfields ? 4 : 3;
        if (!dib.has(at, uint64_t(n) * 4))
            return std::nullopt;
        for (int k = 0; k < n; ++k)
            h.masks[size_t(k)] = dib.le32(size_t(at) + size_t(k) * 4);
        if (n == 3)
            h.masks[3] = 0;
        at += uint64_t(n) * 4;
    }

    if (h.bitCount <= 8) {
        // The entry count is colorsUsed, or 2^bitCount when colorsUsed is 0. Core headers always
        // use 2^bitCount, and the count is capped at 256.
        uint64_t entries = h.colorsUsed ? h.colorsUsed : (1u << h.bitCount);
        if (h.core)
            entries = 1u << h.bitCount;
        entries = std::min<uint64_t>(entries, 256);
        l.paletteAt = at;
        l.paletteStride = h.core ? 3 : 4;
        // Some writers claim more colours than they store: the entries wholly there count.
        const uint64_t limit = std::min<uint64_t>(pixelOffset ? *pixelOffset : dib.size(), dib.size());
        const uint64_t room = limit > at ? (limit - at) : 0;
        // An entry counts once its first three bytes are present. With 11 bytes of room and stride
        // 4: (11 - 3) / 4 + 1 = 3 entries.
        const uint64_t stored = room >= 3 ? (room - 3) / uint64_t(l.paletteStride) + 1 : 0;
        l.paletteStored = int(std::min(entries, stored));
        if (l.paletteStored == 0)
            return std::nullopt;
        // Without a given pixel offset, the pixels start after the claimed palette, not after the
        // stored part.
        at += entries * uint64_t(l.paletteStride);
    }
    l.at = pixelOffset ? *pixelOffset : at;
    // Rows are padded to 32 bits. For example, width 10 at 4 bits is 40 bits, (40 + 31) / 32 = 2
    // words, stride 8.
    l.stride = uint64_t((h.width * h.bitCount + 31) / 32) * 4;
    if (l.rle) {
        // For run-length data a single byte at the pixel offset is enough here.
        l.pixelsPresent = !dib.from(l.at).empty();
    } else {
        // Rows may lack the padding of the very last one, as many writers leave it off.
        const uint64_t lastRow = uint64_t((h.width * h.bitCount + 7) / 8);
        // For height 3, two full strides must be present plus the unpadded bytes of the last row.
        l.pixelsPresent = dib.has(l.at, l.stride * uint64_t(h.height - 1) + lastRow);
    }
    return l;
}

}  // namespace fern
