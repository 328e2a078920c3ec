// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Device-independent bitmaps: the pixel format of BMP files and of the images inside icon
// and cursor files. Every header form (core, info, V2 to V5), depths 1, 4, 8, 16, 24 and 32,
// RLE4, RLE8 and bit fields, bottom-up and top-down.

#include "bytereader.h"
#include "dibheader.h"
#include "dibpixels.h"

#include <QImage>
#include <functional>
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

// Decodes only region of a DIB (image pixels, row 0 at the top), reduced to size by taking
// for each pixel the source pixel at its centre, as GDI's stretching drops rows and columns.
// For bitmaps inside metafiles, which need no more than they show: neither work nor memory
// follows the size a header claims. region must lie within the image and size within region.
std::optional<QImage> decodeDibPart(ByteView dib, std::optional<uint64_t> pixelOffset, const QRect& region,
                                    QSize size);

// The whole of a BMP's DIB reduced to size for a preview, read straight from the bytes: output
// pixel (i, j) is the source pixel (floor((2i + 1) * width / (2 * size.width())),
// floor((2j + 1) * height / (2 * size.height()))), row 0 at the top, as decodeDibPart picks
// them. Opacity is decided over all stored pixels, so the result equals decodeDib's image
// sampled at those points. Run-length data is walked to its end, yet only sampled pixels are
// stored. size must not exceed the bitmap's. reader, when given, reads each needed row of
// uncompressed pixels instead: a mapped file's pages come in whole large folios, so that
// sampling 256 rows of a mapping would map most of a 72 MB bitmap.
std::optional<QImage> decodeDibReduced(ByteView dib, std::optional<uint64_t> pixelOffset, QSize size,
                                       const RowReader* reader = nullptr);

// The whole of a BMP's DIB averaged over factor x factor blocks as boxReduced averages them,
// decoded one row at a time (through reader, when given; run-length data is walked in the
// bytes): the same image as reducing the whole decode, without a full-size image. nullopt
// for anything decodeDib refuses.
std::optional<QImage> decodeDibBoxReduced(ByteView dib, std::optional<uint64_t> pixelOffset, int factor,
                                          const RowReader* reader = nullptr);

}  // namespace fern
