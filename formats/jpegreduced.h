// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JPEG pictures decoded at a reduced size by libjpeg-turbo, free of Qt: the DCT scale
// (1/8 to 1/1) that keeps the picture at least as large as asked, then the box reducer over
// the rows as they are decoded, so that no full-size image is ever held. Progressive files,
// grey, RGB, YCbCr and (Adobe) CMYK; turned upright as the EXIF orientation says.

#include "bytereader.h"
#include "rgbageometry.h"

#include <optional>

namespace fern {

struct JpegHeader {
    PixelSize stored;    // as the frame stores it
    int orientation = 1;
    PixelSize upright() const
    {
        return orientation >= 5 ? PixelSize{stored.height, stored.width} : stored;
    }
};

// The frame's size and the orientation; nullopt when the header cannot be read or declares a
// size beyond what any reader here allocates.
std::optional<JpegHeader> readJpegHeader(ByteView file);

// The picture upright and at least atLeast in both directions (upright sides) where its full
// size allows, keeping its aspect within a pixel; nullopt for a file the decoder refuses, or
// one whose coefficients would take more memory than a picture may.
std::optional<RgbaImage> decodeJpegReduced(ByteView file, PixelSize atLeast);

// What a JPEG's coefficients may take, over and above the image's own pixels: a progressive
// or multi-scan file holds every one of them at full size, whatever the scale it is shown at.
inline constexpr int64_t kMaxJpegCoefficientBytes = int64_t(256) * 1024 * 1024;

// What a progressive JPEG's coefficients and the decoder's buffers may take together.
inline constexpr long kMaxJpegDecoderBytes = 320L * 1024 * 1024;

}  // namespace fern
