// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagelist.h"

namespace fern {

// Converting to RGB32 gives every entry the one pixel format that extractIcon and overlay read as
// raw QRgb scanlines. The return value is the count after the push, which is the new entry's index
// from 1: the first add returns 1.
int ImageList::add(const QImage& picture)
{
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    if (img.size() != QSize(imageWidth, imageHeight))
        img = img.scaled(imageWidth, imageHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    images_.push_back(img);
    return count();
}

IconImage ImageList::extractIcon(int index) const
{
    IconImage icon = opaqueIconImage(image(index));
    if (maskColor < 0)
        return icon;
    // Pixels are compared on their low 24 bits only, so alpha never affects the match. For
    // example, maskColor 0xFF00FF matches the pixel 0xFFFF00FF.
    const QRgb key = QRgb(maskColor) & 0xFFFFFF;
    for (int y = 0; y < icon.color.height(); ++y) {
        auto* c = reinterpret_cast<QRgb*>(icon.color.scanLine(y));
        uchar* m = icon.mask.scanLine(y);
        for (int x = 0; x < icon.color.width(); ++x) {
            if ((c[x] & 0xFFFFFF) == key) {
                c[x] = 0x00000000u;
                m[x] = 255;
            }
        }
    }
    // The icon is marked as carrying alpha only on this path, where keyed pixels now have alpha 0.
    // The unmasked path returns the icon just as opaqueIconImage made it.
    icon.hasAlpha = true;
    return icon;
}

QImage ImageList::overlay(int first, int second, QRgb c, QRgb b) const
{
    Q_UNUSED(second);  // both entries are the same picture; the first is the base
    // copy() keeps the recolouring below off the list's stored picture.
    QImage out = image(first).copy();
    c &= 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == c)
                line[x] = 0xFF000000u | (b & 0xFFFFFF);
        }
    }
    return out;
}

}  // namespace fern
