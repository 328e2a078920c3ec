// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Averaging factor x factor blocks of pixels, weighted by alpha so that transparent pixels
// lend no colour: one pass brings a large bitmap near a thumbnail's size, where a smooth scale
// of the whole picture would take several times longer. Rows are fed one at a time, so that a
// picture decoded row by row never needs a full-size image. Free of Qt.

#include "rgbageometry.h"
#include "rgbaimage.h"

#include <cstdint>
#include <vector>

namespace fern {

class RgbaReducer {
public:
    // The order rows are fed in: bottom-up suits bitmaps stored that way and read as stored.
    enum Order { TopDown, BottomUp };
    // Writes (sourceWidth / factor) x (sourceHeight / factor) pixels into out, which must be
    // at least that large (or null, when the caller could not allocate it: rows are ignored).
    RgbaReducer(int sourceWidth, int sourceHeight, int factor, RgbaView out, Order order = TopDown);

    static int outputWidth(int sourceWidth, int factor) { return sourceWidth / factor; }
    // The largest whole factor by which a width x height picture is reduced and still covers
    // atLeastWidth x atLeastHeight, keeping its aspect (or its own size, where that is
    // smaller): 1 when no reduction is possible.
    static int factorCovering(int width, int height, int atLeastWidth, int atLeastHeight);
    static int outputHeight(int sourceHeight, int factor) { return sourceHeight / factor; }

    // The next source row in the reducer's order (0xAARRGGBB, not premultiplied). Rows below
    // the last whole block are ignored, as are the columns right of it.
    void addRow(const uint32_t* line);
    // The same from a decoder's own samples, saving it the packing into words: pixels of
    // pixelBytes, each red, green, blue (and alpha) of sampleBytes, the first byte of each the
    // most significant (a 16-bit PNG's order: its low bytes are dropped); opaque without alpha.
    void addSamples(const uint8_t* row, int pixelBytes, int sampleBytes, bool alpha);

private:
    // Where the next row goes: its output line, or -1 when it is ignored.
    int nextLine(int& source);
    void finishBlock(int source, int y);

    int factor_, width_, height_, outHeight_;
    Order order_;
    int row_ = 0;  // source rows fed so far
    RgbaView out_;
    std::vector<uint64_t> sums_;  // per output column: red, green and blue times alpha, alpha
};

// What a decoder that reduces as it reads gives.
struct ReducedRgba {
    RgbaImage image;  // the picture reduced by a whole factor
    PixelSize full;   // the picture's own size
};

// source reduced by factor (at least 1 pixel of source per output pixel in each direction).
RgbaImage rgbaReduced(const RgbaImage& source, int factor);

}  // namespace fern
