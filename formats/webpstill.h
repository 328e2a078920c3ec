// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A still WebP decoded by libwebp straight at a reduced size, free of Qt, so that the small
// front end makes its thumbnails without loading Qt: libwebp's scaler averages the pixels of
// each output pixel, weighted by alpha, while it decodes.

#include "bytereader.h"
#include "rgbareducer.h"

#include <cstdint>
#include <optional>

namespace fern {

// How much more of the bitstream libwebp is given at a time.
constexpr size_t kWebpFeedStep = size_t(1) << 20;

// The bitstream (a whole file, or one frame of an animation) decoded into target, reduced
// by factor. Pages of it that lie in a MappedBytes are given back to the file behind the
// decoder as it goes (releaseMappedPages). The columns and rows beyond the last whole block are cut first, as the box
// reducer leaves them, so that every output pixel averages exactly its own block.
bool decodeWebpInto(const uint8_t* data, size_t size, int factor, RgbaView target);

// A still picture reduced by RgbaReducer::factorCovering(full, atLeast); nullopt for an
// animation, a damaged file, or one declaring a size beyond imageSizeAllowed.
std::optional<ReducedRgba> decodeWebpStillReduced(ByteView file, PixelSize atLeast);

}  // namespace fern
