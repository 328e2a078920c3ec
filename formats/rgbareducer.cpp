// SPDX-License-Identifier: GPL-3.0-or-later
#include "rgbareducer.h"

#include <algorithm>

namespace fern {

// width_ counts only whole blocks, and height_ is the source height, used to number rows fed
// bottom-up. sums_ stays empty for a null out, since nextLine then ignores every row.
RgbaReducer::RgbaReducer(int sourceWidth, int sourceHeight, int factor, RgbaView out, Order order)
    : factor_(factor),
      width_(sourceWidth / factor),
      height_(sourceHeight),
      outHeight_(sourceHeight / factor),
      order_(order),
      out_(out),
      sums_(out.isNull() ? 0 : size_t(sourceWidth / factor) * 4)
{
}

int RgbaReducer::nextLine(int& source)
{
    // Fed bottom-up, the first row is source row height_ - 1.
    source = order_ == TopDown ? row_ : height_ - 1 - row_;
    ++row_;
    const int y = source / factor_;
    // Rows of a partial last block map past outHeight_: with height 10 and factor 3, outHeight_ is
    // 3 and row 9 gives y 3, so it is ignored. Bottom-up, source turns negative once more rows are
    // fed than the picture has.
    return out_.isNull() || source < 0 || y >= outHeight_ ? -1 : y;
}

void RgbaReducer::addRow(const uint32_t* line)
{
    int source = 0;
    const int y = nextLine(source);
    if (y < 0)
        return;
    // Unreduced, a row is the picture's own: even the colour under a clear pixel is kept.
    if (factor_ == 1) {
        std::copy(line, line + width_, out_.line(y));
        return;
    }
    for (int x = 0; x < width_; ++x) {
        uint64_t* s = &sums_[size_t(x) * 4];
        // Each output column sums its own factor pixels, so source columns past width_ * factor
        // are never read.
        for (const uint32_t *p = line + size_t(x) * size_t(factor_), *end = p + factor_; p != end; ++p) {
            const uint64_t a = uint64_t(alphaOf(*p));
            s[0] += uint64_t(redOf(*p)) * a;
            s[1] += uint64_t(greenOf(*p)) * a;
            s[2] += uint64_t(blueOf(*p)) * a;
            s[3] += a;
        }
    }
    finishBlock(source, y);
}

void RgbaReducer::addSamples(const uint8_t* row, int pixelBytes, int sampleBytes, bool alpha)
{
    int source = 0;
    const int y = nextLine(source);
    if (y < 0)
        return;
    // Byte offsets of green, blue and alpha within a pixel. With sampleBytes 2 each read lands on
    // a sample's first, most significant byte.
    const size_t step = size_t(pixelBytes), green = size_t(sampleBytes), blue = green * 2, opacity = green * 3;
    if (factor_ == 1) {
        uint32_t* o = out_.line(y);
        for (int x = 0; x < width_; ++x, row += step)
            o[x] = argb(row[0], row[green], row[blue], alpha ? row[opacity] : 255);
        return;
    }
    for (int x = 0; x < width_; ++x) {
        uint64_t* s = &sums_[size_t(x) * 4];
        if (alpha) {
            for (int i = 0; i < factor_; ++i, row += step) {
                const uint64_t a = row[opacity];
                s[0] += row[0] * a;
                s[1] += row[green] * a;
                s[2] += row[blue] * a;
                s[3] += a;
            }
        } else {
            // Opaque: the plain sums, weighted by 255 once, as addRow weighs each pixel.
            uint32_t r = 0, g = 0, b = 0;
            for (int i = 0; i < factor_; ++i, row += step) {
                r += row[0];
                g += row[green];
                b += row[blue];
            }
            s[0] += uint64_t(r) * 255;
            s[1] += uint64_t(g) * 255;
            s[2] += uint64_t(b) * 255;
            // Each opaque pixel counts 255 of alpha, as addRow would count it.
            s[3] += uint64_t(factor_) * 255;
        }
    }
    finishBlock(source, y);
}

void RgbaReducer::finishBlock(int source, int y)
{
    // A block is whole at its last row in the order rows come.
    if ((order_ == TopDown ? source + 1 : source) % factor_ != 0)
        return;
    // Alpha is averaged over all n pixels of the block and rounded, while colour is averaged over
    // alpha alone. For factor 2, one opaque red pixel among three clear ones gives red 255 and
    // alpha (255 + 2) / 4 = 64.
    const uint64_t n = uint64_t(factor_) * uint64_t(factor_);
    uint32_t* o = out_.line(y);
    for (int x = 0; x < width_; ++x) {
        const uint64_t* s = &sums_[size_t(x) * 4];
        // A block with no alpha at all becomes transparent black.
        o[x] = s[3] ? argb(int(s[0] / s[3]), int(s[1] / s[3]), int(s[2] / s[3]), int((s[3] + n / 2) / n)) : 0;
    }
    // Cleared for the next block's rows.
    std::fill(sums_.begin(), sums_.end(), 0);
}

// For 4000 x 3000 covering 256 x 256, the needed width is 256 * 4000 / 3000 = 341 with height 256.
// The factor is min(4000 / 341, 3000 / 256) = 11, giving 363 x 272.
int RgbaReducer::factorCovering(int width, int height, int atLeastWidth, int atLeastHeight)
{
    if (width <= 0 || height <= 0 || atLeastWidth <= 0 || atLeastHeight <= 0)
        return 1;
    // The picture's size scaled to just cover the box, as Qt's KeepAspectRatioByExpanding.
    int64_t neededWidth = int64_t(atLeastHeight) * width / height, neededHeight = atLeastHeight;
    if (neededWidth < atLeastWidth) {
        neededWidth = atLeastWidth;
        neededHeight = int64_t(atLeastWidth) * height / width;
    }
    // Held within the picture's own size, so a box larger than the picture gives factor 1.
    neededWidth = std::clamp<int64_t>(neededWidth, 1, width);
    neededHeight = std::clamp<int64_t>(neededHeight, 1, height);
    return std::max(1, int(std::min(width / neededWidth, height / neededHeight)));
}

RgbaImage rgbaReduced(const RgbaImage& source, int factor)
{
    // Null when memory is short or the factor leaves a side of zero. Such a null image is returned
    // unfilled.
    RgbaImage out(RgbaReducer::outputWidth(source.width(), factor), RgbaReducer::outputHeight(source.height(), factor));
    if (out.isNull())
        return out;
    RgbaReducer reducer(source.width(), source.height(), factor, out.view());
    // Only rows of whole blocks are fed; addRow would ignore the rest anyway.
    for (int y = 0; y < (source.height() / factor) * factor; ++y)
        reducer.addRow(source.line(y));
    return out;
}

}  // namespace fern
