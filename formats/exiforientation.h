// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The EXIF orientation a picture file records in its header: how its stored pixels turn to
// stand upright. 1 upright, 2 mirrored left to right, 3 turned half round, 4 mirrored top to
// bottom, 5 mirrored along the main diagonal, 6 turned a quarter clockwise, 7 mirrored along
// the other diagonal, 8 turned a quarter anticlockwise. Read from header bytes alone, without
// Qt, so that the probe answers with the upright size too.

#include "bytereader.h"

namespace fern {

// The orientation of a JPEG (its APP1 "Exif" block), TIFF (its first directory) or WebP
// (its "EXIF" chunk) file; 1 when the file records none, or a damaged or unknown one.
int exifOrientation(ByteView file);

// Orientations 5 to 8 stand the picture on its side: width and height change places.
inline bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace fern
