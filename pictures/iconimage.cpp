// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconimage.h"

namespace fern {

const IconImage* Icon::frameForStep(int step) const
{
    if (step < 0 || step >= stepCount())
        return nullptr;
    // With an empty sequence, step i shows frame i. Otherwise the sequence maps the step to a
    // frame, and that frame number is checked against frames before it is used.
    int frame = sequence.empty() ? step : sequence[size_t(step)];
    if (frame < 0 || frame >= int(frames.size()))
        return nullptr;
    return &frames[size_t(frame)];
}

QImage maskFromAlpha(const QImage& argb)
{
    QImage mask(argb.size(), QImage::Format_Grayscale8);
    if (mask.isNull())
        return mask;  // no memory for it: a null mask, never a write through a null line
    // Only fully transparent pixels (alpha 0) become 255, set in the AND mask. Any other alpha,
    // even 1, gives 0.
    for (int y = 0; y < argb.height(); ++y) {
        const auto* c = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* m = mask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            m[x] = qAlpha(c[x]) == 0 ? 255 : 0;
    }
    return mask;
}

IconImage opaqueIconImage(const QImage& picture)
{
    IconImage icon;
    // Converted to ARGB32 so that each scan line holds one QRgb per pixel, as the loop below reads
    // it.
    icon.color = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.color.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.color.scanLine(y));
        // Setting the top byte forces alpha to 255 and keeps the colour, so 0x00FF0000 becomes
        // 0xFFFF0000.
        for (int x = 0; x < icon.color.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    icon.mask = QImage(icon.color.size(), QImage::Format_Grayscale8);
    // An all-zero mask sets no AND bit, so no pixel is masked, and hasAlpha stays false.
    icon.mask.fill(0);
    icon.bitCount = 32;
    return icon;
}

}  // namespace fern
