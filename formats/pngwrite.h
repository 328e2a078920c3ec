// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RGBA images as PNG files (8-bit RGBA, non-interlaced) through libpng, free of Qt: the small
// front end writes its thumbnails with it.

#include "rgbaimage.h"

#include <string>

namespace fern {

struct PngSettings {
    // Thumbnails are made once per file and read back often, from a cache that keeps them
    // small anyway: the fastest deflate, and the one filter that suits both photographs and
    // flat icons, cost a tenth of libpng's defaults for a tenth more bytes.
    int level = 1;
    bool adaptiveFilters = false;  // libpng's choice per row among all filters (its default)
};

// The PNG stream of image; empty when it cannot be made (a null image, no memory).
std::string encodePng(const RgbaImage& image, const PngSettings& settings = {});

}  // namespace fern
