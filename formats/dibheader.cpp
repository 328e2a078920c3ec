// SPDX-License-Identifier: GPL-3.0-or-later
#include "dibheader.h"

namespace fern {
namespace dibheader {

// Returns nullopt unless the size field is readable, names a known header form, all of that
// header's bytes are present and the depth is one of the six allowed.
std::optional<Header> readHeader(ByteView v)
{
    Header h;
    auto size = v.u32(0);
    if (!size)
        return std::nullopt;
    h.headerSize = *size;
    // A 12-byte size selects the core header, whose width and height are 16-bit fields at offsets
    // 4 and 6 and whose depth is at 10. Sizes from 40 to 1024 are read from 32-bit fields instead.
    if (h.headerSize == 12) {
        if (!v.has(0, 12))
            return std::nullopt;
        h.core = true;
        h.width = v.le16(4);
        h.height = v.le16(6);
        h.bitCount = v.le16(10);
    } else if (h.headerSize >= 40 && h.headerSize <= 1024) {
        if (!v.has(0, h.headerSize))
            return std::nullopt;
        h.width = int32_t(v.le32(4));
        // A negative stored height means the top row is stored first: -32 gives topDown and height
        // 32. Widening to int64_t first keeps the negation of INT32_MIN in range.
        int32_t height = int32_t(v.le32(8));
        h.topDown = height < 0;
        h.height = height < 0 ? -int64_t(height) : int64_t(height);
        h.bitCount = v.le16(14);
        h.compression = v.le32(16);
        h.colorsUsed = v.le32(32);
        // From 52 bytes the red, green and blue masks sit at 40, 44 and 48. The alpha mask at 52
        // is read only from 56 bytes; otherwise it stays 0.
        if (h.headerSize >= 52) {
            h.masks = {v.le32(40), v.le32(44), v.le32(48), h.headerSize >= 56 ? v.le32(52) : 0};
            h.hasMasks = true;
        }
    } else {
        return std::nullopt;
    }
    switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
    }
    return h;
}

}  // namespace dibheader

std::optional<DibHeaderInfo> peekDibHeader(ByteView dib, bool withMask)
{
    auto h = dibheader::readHeader(dib);
    if (!h)
        return std::nullopt;
    // An icon's stored height covers the image and its mask, so it is halved before the size
    // check: 64 stored gives 32.
    int64_t height = withMask ? h->height / 2 : h->height;
    if (!imageSizeAllowed(h->width, height))
        return std::nullopt;
    return DibHeaderInfo{int(h->width), int(height), h->bitCount};
}

}  // namespace fern
