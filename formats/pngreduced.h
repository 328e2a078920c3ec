// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PNG decoded at a reduced size by libspng, free of Qt, so that the small front end makes PNG
// thumbnails without loading Qt at all: the rows averaged in blocks as they are inflated, or
// for an interlaced file each pass's pixels summed into their blocks, so that no full-size
// image is ever held. Every depth and colour type, transparency from tRNS.

#include "bytereader.h"
#include "dibpixels.h"
#include "rgbareducer.h"

#include <optional>

namespace fern {

// The picture reduced by RgbaReducer::factorCovering(full, atLeast); nullopt when the file is
// damaged or declares a size beyond imageSizeAllowed. reader, when given, reads the same
// bytes from the file itself (at offsets from its start), so that a large file is not mapped
// into the process's memory.
std::optional<ReducedRgba> decodePngReducedRgba(ByteView file, PixelSize atLeast, const RowReader* reader = nullptr);

}  // namespace fern
