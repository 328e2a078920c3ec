// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxreduce.h"

namespace fern {

// The views below read each QRgb row as uint32_t pixels, which holds only if the two types have
// the same size.
static_assert(sizeof(QRgb) == sizeof(uint32_t));

// The stride is counted in 32-bit pixels: an ARGB32 row of 10 pixels has 40 bytes per line, so a
// stride of 10. A null image, where allocation failed, gives an empty view.
RgbaView BoxReducer::viewOf(QImage& image)
{
    if (image.isNull())
        return {};
    return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(), size_t(image.bytesPerLine()) / 4};
}

// out_ is built before core_, which takes a view of out_'s pixels; this depends on the order in
// which the two members are declared.
BoxReducer::BoxReducer(int sourceWidth, int sourceHeight, int factor, Order order)
    : out_(sourceWidth / factor, sourceHeight / factor, QImage::Format_ARGB32),
      core_(sourceWidth, sourceHeight, factor, viewOf(out_), RgbaReducer::Order(order))
{
}

QImage boxReduced(const QImage& source, int factor)
{
    const QImage src = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    BoxReducer reducer(src.width(), src.height(), factor);
    // Only whole blocks of rows are fed in: a height of 10 with a factor of 3 gives 9 rows, and
    // the last row is left out.
    for (int y = 0; y < (src.height() / factor) * factor; ++y)
        reducer.addRow(reinterpret_cast<const QRgb*>(src.constScanLine(y)));
    return reducer.image();
}

}  // namespace fern
