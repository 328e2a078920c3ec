/*
 * Averages factor x factor blocks of pixels, weighting colour by alpha. BoxReducer keeps one
 * running sum of red, green and blue times alpha, plus alpha, per output column. Each fed row adds
 * to those sums, and at the last row of a block, in feeding order, it writes one output row and
 * clears them. boxReduced converts any image to ARGB32 and feeds only the rows that fill whole
 * blocks.
 */
#include "boxreduce.h"

#include <algorithm>

namespace fern {

// width_ is the output width, but height_ is the source height, which addRow needs to number
// bottom-up rows. factor must be at least 1, since it divides here.
BoxReducer::BoxReducer(int sourceWidth, int sourceHeight, int factor, Order order)
    : factor_(factor),
      width_(sourceWidth / factor),
      height_(sourceHeight),
      order_(order),
      out_(sourceWidth / factor, sourceHeight / factor, QImage::Format_ARGB32),
      sums_(size_t(sourceWidth / factor) * 4)
{
}

void BoxReducer::addRow(const QRgb* line)
{
    // Bottom-up, the first row fed is source row height-1. With height 10 and factor 4, rows 9 and
    // 8 fall at y 2, past the 2 output rows, and are skipped.
    const int source = order_ == TopDown ? row_ : height_ - 1 - row_;
    ++row_;
    const int y = source / factor_;
    // source turns negative once more rows are fed than the source has.
    if (out_.isNull() || source < 0 || y >= out_.height())
        return;
    for (int x = 0; x < width_; ++x) {
        uint64_t* s = &sums_[size_t(x) * 4];
        for (const QRgb *p = line + size_t(x) * size_t(factor_), *end = p + factor_; p != end; ++p) {
            const uint64_t a = qAlpha(*p);
            s[0] += qRed(*p) * a;
            s[1] += qGreen(*p) * a;
            s[2] += qBlue(*p) * a;
            s[3] += a;
        }
    }
    // A block is whole at its last row in the order rows come.
    if ((order_ == TopDown ? source + 1 : source) % factor_ != 0)
        return;
    const uint64_t n = uint64_t(factor_) * uint64_t(factor_);
    QRgb* o = reinterpret_cast<QRgb*>(out_.scanLine(y));
    for (int x = 0; x < width_; ++x) {
        const uint64_t* s = &sums_[size_t(x) * 4];
        // Colour is the alpha-weighted mean and alpha the rounded plain mean. With factor 2, one
        // opaque red pixel and three clear ones give red 255 and alpha (255+2)/4 = 64. A wholly
        // clear block gives 0.
        o[x] = s[3] ? qRgba(int(s[0] / s[3]), int(s[1] / s[3]), int(s[2] / s[3]), int((s[3] + n / 2) / n)) : 0;
    }
    std::fill(sums_.begin(), sums_.end(), 0);
}

QImage boxReduced(const QImage& source, int factor)
{
    // addRow reads unpremultiplied ARGB32, so other formats are converted first.
    const QImage src = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    BoxReducer reducer(src.width(), src.height(), factor);
    for (int y = 0; y < (src.height() / factor) * factor; ++y)
        reducer.addRow(reinterpret_cast<const QRgb*>(src.constScanLine(y)));
    return reducer.image();
}

}  // namespace fern
