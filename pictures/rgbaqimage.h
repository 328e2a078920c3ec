// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An RGBA image (rgbaimage.h) handed to the Qt side as an ARGB32 QImage, the same words, and
// back.

#include "rgbaimage.h"

#include <QImage>
#include <cstring>

namespace fern {

inline QImage qimageOf(const RgbaImage& image)
{
    if (image.isNull())
        return {};
    QImage out(image.width(), image.height(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.scanLine(y), image.line(y), size_t(image.width()) * 4);
    return out;
}

// The other way: any QImage as straight (not premultiplied) ARGB words; null when it cannot
// be converted.
inline RgbaImage rgbaOf(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return {};
    RgbaImage out(argb.width(), argb.height());
    if (out.isNull())
        return out;
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(out.line(y), argb.constScanLine(y), size_t(argb.width()) * 4);
    return out;
}

}  // namespace fern
