#pragma once
// Device-independent bitmaps: the pixel format of BMP files and of the images inside icon
// and cursor files. Every header form (core, info, V2 to V5), depths 1, 4, 8, 16, 24 and 32,
// RLE4, RLE8 and bit fields, bottom-up and top-down.

#include "bytereader.h"
#include "dibheader.h"

#include <QImage>
#include <optional>

namespace fern {

struct DibImage {
    QImage image;       // ARGB32, not premultiplied; opaque unless the bitmap carries alpha
    QImage mask;        // icons only: Grayscale8, 255 where the AND mask is set (transparent)
    bool hasAlpha = false;
    int bitCount = 0;
};

// Decodes a DIB that starts with its header. pixelOffset, when given, is where the pixel
// data starts within dib (a BMP file's bfOffBits, made relative); otherwise it follows the
// palette. withMask: the icon layout, height doubled and a 1-bit AND mask after the pixels.
// nullopt for anything malformed, truncated or too large to be real.
std::optional<DibImage> decodeDib(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask);

}  // namespace fern
