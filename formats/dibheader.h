// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The header of a device-independent bitmap, read without decoding any pixel. Free of Qt, so
// that listing icons needs nothing but the C++ library.

#include "bytereader.h"

#include <array>
#include <optional>

namespace fern {

struct DibHeaderInfo {
    int width = 0, height = 0, bitCount = 0;
};
// Width, height and depth (icons halve the stored height); nullopt for a malformed header
// or a size no real bitmap has.
std::optional<DibHeaderInfo> peekDibHeader(ByteView dib, bool withMask);

namespace dibheader {

enum Compression : uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6 };

struct Header {
    uint32_t headerSize = 0;
    int64_t width = 0, height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = BiRgb;
    uint32_t colorsUsed = 0;
    bool core = false;
    std::array<uint32_t, 4> masks{};  // r, g, b, a
    bool hasMasks = false;
};

// Core, info and V2 to V5 headers; depths 1, 4, 8, 16, 24 and 32 only.
std::optional<Header> readHeader(ByteView v);

}  // namespace dibheader
}  // namespace fern
