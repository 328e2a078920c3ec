// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The box reducer (rgbareducer.h) over QImage: the same averaging, written into an ARGB32
// image.

#include "rgbareducer.h"

#include <QImage>

namespace fern {

class BoxReducer {
public:
    enum Order { TopDown = RgbaReducer::TopDown, BottomUp = RgbaReducer::BottomUp };
    // An output of (sourceWidth / factor) x (sourceHeight / factor) pixels, ARGB32.
    BoxReducer(int sourceWidth, int sourceHeight, int factor, Order order = TopDown);
    // The next source row in the reducer's order (ARGB32, not premultiplied).
    void addRow(const QRgb* line) { core_.addRow(line); }
    // The reduced image; null when it could not be allocated.
    const QImage& image() const { return out_; }

private:
    static RgbaView viewOf(QImage& image);

    QImage out_;
    RgbaReducer core_;
};

// source reduced by factor (at least 1 pixel of source per output pixel in each direction).
QImage boxReduced(const QImage& source, int factor);

}  // namespace fern
