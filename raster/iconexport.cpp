// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconexport.h"

#include "iconhandles.h"
#include "surface.h"

#include <algorithm>

namespace fern {

void drawExtractionRenderings(Surface& surface, const IconImage& icon, int s)
{
    // The full rendering is always drawn; the mask and the bare image are added only for sizes
    // below 64.
    drawIconImage(surface, icon, 0, 0, s, s, DI_NORMAL);
    if (s >= 64)
        return;
    drawIconImage(surface, icon, s, 0, s, s, DI_MASK);
    drawIconImage(surface, icon, 0, s, s, s, DI_IMAGE);
}

QImage iconAsArgb(const IconImage& icon)
{
    QImage out = icon.color.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* c = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = icon.mask.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            // An icon with its own alpha keeps the converted pixels; otherwise a set mask byte
            // makes the pixel fully transparent and a clear one makes it opaque.
            if (icon.hasAlpha)
                continue;
            if (m[x])
                c[x] = 0;
            else
                c[x] |= 0xFF000000u;
        }
    }
    return out;
}

int renderingSizeForIndex(int index)
{
    static const int sizes[4] = {16, 32, 48, 64};
    // Out-of-range indexes take the nearest end: -1 gives 16, 7 gives 64.
    return sizes[std::clamp(index, 0, 3)];
}

}  // namespace fern
