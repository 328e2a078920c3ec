// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 256 ternary raster operations, computed from the operation code itself: bit i of the
// code's index byte is the result for the source, destination and pattern bits
// (P << 2 | S << 1 | D), applied to each of the 24 colour bits.

#include <cstdint>

namespace fern {

namespace rop {
constexpr uint32_t DstInvert = 0x550009;
constexpr uint32_t MergeCopy = 0xC000CA;
constexpr uint32_t MergePaint = 0xBB0226;
constexpr uint32_t NotSrcCopy = 0x330008;
constexpr uint32_t NotSrcErase = 0x1100A6;
constexpr uint32_t PatCopy = 0xF00021;
constexpr uint32_t PatInvert = 0x5A0049;
constexpr uint32_t PatPaint = 0xFB0A09;
constexpr uint32_t SrcAnd = 0x8800C6;
constexpr uint32_t SrcCopy = 0xCC0020;
constexpr uint32_t SrcErase = 0x440328;
constexpr uint32_t SrcInvert = 0x660046;
constexpr uint32_t SrcPaint = 0xEE0086;
}  // namespace rop

// The result for 24-bit colours s, d and p under the operation whose code is given (the
// full 32-bit code or just its index byte in bits 16 to 23).
inline uint32_t applyRop(uint32_t code, uint32_t s, uint32_t d, uint32_t p)
{
    const uint32_t index = (code >> 16) & 0xFF;
    uint32_t out = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (!((index >> i) & 1))
            continue;
        uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        out |= term;
    }
    return out & 0xFFFFFF;
}

}  // namespace fern
