// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bitmaps decoded by Qt's image plugins: GIF and JPEG from Qt itself, PNG from Qt, WebP and
// TIFF from the image-formats plugins. Each format is recognised by its signature, so that a
// file is never handed to a decoder that merely guesses.

#include "bytereader.h"
#include "dib.h"
#include "jpegreduced.h"
#include "picture.h"

#include <QByteArray>
#include <QSize>
#include <optional>

namespace fern {

// The Qt image format name of a bitmap these plugins read ("png", "webp", "tiff", "gif",
// "jpeg"), or nullptr when the bytes carry none of their signatures.
const char* rasterFormatOf(ByteView bytes);

// The memory a progressive JPEG makes the decoder hold besides its output: every DCT
// coefficient of every component at full size, whatever the scale it is decoded at. 0 for a
// sequential JPEG; nullopt when no frame header is found before the first scan.
std::optional<int64_t> jpegCoefficientBytes(ByteView bytes);

// The size bytes of a known Qt format declare, read by the format's plugin without decoding
// a pixel; nullopt when the plugin finds no size or it is beyond the limits.
std::optional<QSize> qtBitmapSize(const QByteArray& bytes, const char* format);

// Decodes bytes of a known Qt format. previewSize, when valid, lets a format that can do so
// decode at a reduced scale (at least that size, keeping the aspect); the HIMETRIC size is
// always the full picture's. nullopt when the declared size is beyond the limits or the
// pixels cannot be decoded.
std::optional<Picture> decodeQtBitmap(const QByteArray& bytes, const char* format, QSize previewSize,
                                      double pixelsPerInch);

// Whether the bytes are of a format decoded reduced by its own library (PNG, WebP, TIFF)
// rather than by a Qt plugin, when a preview's size is given.
bool decodesReduced(ByteView bytes);
// Such a file decoded reduced to at least previewSize (upright, keeping the aspect), read
// through reader when given (see ReducedDecoder); nullopt when it is damaged or no such file.
std::optional<Picture> decodeReducedRaster(ByteView bytes, QSize previewSize, double pixelsPerInch,
                                           const RowReader* reader = nullptr);

// The two above together: nullopt when the bytes are no bitmap these plugins read.
std::optional<Picture> decodeRasterPicture(const QByteArray& bytes, QSize previewSize, double pixelsPerInch);

}  // namespace fern
