// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Thumbnails made without Qt, for the kinds whose decoders here need none: icons, cursors and
// animated cursors, executables and libraries (PE and NE), BMP, JPEG, PNG and still WebP. Each is the image
// makeThumbnail (thumbnail.h) makes of the same file: the same entry, the same averaging,
// within a little of its smooth scale. The small front end answers thumbnails with it and
// leaves the rest to the program that loads Qt.

#include "bytereader.h"
#include "rgbaimage.h"

#include <optional>
#include <string>

namespace fern {

// The largest edge a thumbnail may ask for; the freedesktop sizes end at 1024.
inline constexpr int kMaxThumbnailSize = 4096;

// The thumbnail of at most size x size pixels, size 1 to kMaxThumbnailSize; nullopt when the
// file is of another kind, cannot be read, or holds anything this path is not sure to make
// as makeThumbnail does (a damaged entry, where makeThumbnail tries the next; an animated
// cursor that begins at another frame): the caller then asks makeThumbnail, which also
// reports the errors.
std::optional<RgbaImage> quickThumbnail(const std::string& path, int size);

// A JPEG's thumbnail, decoded at a reduced scale: what both the front end and makeThumbnail
// make of a JPEG. nullopt when the decoder refuses the file.
std::optional<RgbaImage> jpegThumbnail(ByteView file, int size);

}  // namespace fern
