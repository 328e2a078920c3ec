#pragma once
// RGBA images as PNG files (8-bit RGBA, non-interlaced), free of Qt: the small front end
// writes its thumbnails with it.

#include "rgbaimage.h"

#include <string>

namespace fern {

// The PNG stream of image; empty when it cannot be made (a null image, no memory).
std::string encodePng(const RgbaImage& image);

// The same stream made through libpng, whose filter choice and deflate settings are the ones
// encodePng follows.
std::string encodePngWithLibpng(const RgbaImage& image);

}  // namespace fern
