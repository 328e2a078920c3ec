#pragma once
// Averaging factor x factor blocks of pixels, weighted by alpha so that transparent pixels
// lend no colour: one pass brings a large bitmap near a thumbnail's size, where a smooth scale
// of the whole picture would take several times longer. Rows may be fed one at a time, so
// that a bitmap read row by row from its file never needs a full-size image.

#include <QImage>
#include <cstdint>
#include <vector>

namespace fern {

class BoxReducer {
public:
    // The order rows are fed in: bottom-up suits bitmaps stored that way and read as stored.
    enum Order { TopDown, BottomUp };
    // An output of (sourceWidth / factor) x (sourceHeight / factor) pixels, ARGB32.
    BoxReducer(int sourceWidth, int sourceHeight, int factor, Order order = TopDown);
    // The next source row in the reducer's order (ARGB32, not premultiplied). Rows below the
    // last whole block are ignored, as are the columns right of it.
    void addRow(const QRgb* line);
    // The reduced image; null when it could not be allocated.
    const QImage& image() const { return out_; }

private:
    int factor_, width_, height_;
    Order order_;
    int row_ = 0;  // source rows fed so far
    QImage out_;
    std::vector<uint64_t> sums_;  // per output column: red, green and blue times alpha, alpha
};

// source reduced by factor (at least 1 pixel of source per output pixel in each direction).
QImage boxReduced(const QImage& source, int factor);

}  // namespace fern
