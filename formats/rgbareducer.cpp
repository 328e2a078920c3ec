#include "rgbareducer.h"

#include <algorithm>

namespace fern {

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

void RgbaReducer::addRow(const uint32_t* line)
{
    const int source = order_ == TopDown ? row_ : height_ - 1 - row_;
    ++row_;
    const int y = source / factor_;
    if (out_.isNull() || source < 0 || y >= outHeight_)
        return;
    // Unreduced, a row is the picture's own: even the colour under a clear pixel is kept.
    if (factor_ == 1) {
        std::copy(line, line + width_, out_.line(y));
        return;
    }
    for (int x = 0; x < width_; ++x) {
        uint64_t* s = &sums_[size_t(x) * 4];
        for (const uint32_t *p = line + size_t(x) * size_t(factor_), *end = p + factor_; p != end; ++p) {
            const uint64_t a = uint64_t(alphaOf(*p));
            s[0] += uint64_t(redOf(*p)) * a;
            s[1] += uint64_t(greenOf(*p)) * a;
            s[2] += uint64_t(blueOf(*p)) * a;
            s[3] += a;
        }
    }
    // A block is whole at its last row in the order rows come.
    if ((order_ == TopDown ? source + 1 : source) % factor_ != 0)
        return;
    const uint64_t n = uint64_t(factor_) * uint64_t(factor_);
    uint32_t* o = out_.line(y);
    for (int x = 0; x < width_; ++x) {
        const uint64_t* s = &sums_[size_t(x) * 4];
        o[x] = s[3] ? argb(int(s[0] / s[3]), int(s[1] / s[3]), int(s[2] / s[3]), int((s[3] + n / 2) / n)) : 0;
    }
    std::fill(sums_.begin(), sums_.end(), 0);
}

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
    neededWidth = std::clamp<int64_t>(neededWidth, 1, width);
    neededHeight = std::clamp<int64_t>(neededHeight, 1, height);
    return std::max(1, int(std::min(width / neededWidth, height / neededHeight)));
}

RgbaImage rgbaReduced(const RgbaImage& source, int factor)
{
    RgbaImage out(RgbaReducer::outputWidth(source.width(), factor), RgbaReducer::outputHeight(source.height(), factor));
    if (out.isNull())
        return out;
    RgbaReducer reducer(source.width(), source.height(), factor, out.view());
    for (int y = 0; y < (source.height() / factor) * factor; ++y)
        reducer.addRow(source.line(y));
    return out;
}

}  // namespace fern
