// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a DIB's palette, channel masks and pixels lie, checked against its bytes without
// reading a pixel. The decoder reads the pixels from here; probing a file needs no more.
// Free of Qt.

#include "bytereader.h"
#include "dibheader.h"

#include <optional>

namespace fern {

struct DibLayout {
    dibheader::Header h;  // height halved for icons; masks filled in for bit fields
    bool rle = false;
    bool fields = false;            // BI_BITFIELDS or BI_ALPHABITFIELDS
    uint64_t paletteAt = 0;
    int paletteStride = 0;          // 3 (core headers) or 4
    int paletteStored = 0;          // entries really there, at most 256
    uint64_t at = 0;                // the pixel data
    uint64_t stride = 0;            // bytes per stored row
    // Every row is there (the last may lack its padding), or for run-length data, some of it.
    bool pixelsPresent = false;
};

// nullopt for a malformed header, a size no real bitmap has, a compression that does not fit
// the depth, missing masks, or a paletted bitmap without a single palette entry. pixelOffset,
// when given, is where the pixel data starts within dib; otherwise it follows the palette.
// withMask: the icon layout, height doubled.
std::optional<DibLayout> readDibLayout(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask);

}  // namespace fern
