// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sizes and turns of RGBA images for thumbnails, free of Qt: the size a thumbnail takes, a
// smooth scale down by area, and the turn an EXIF orientation asks for.

#include "rgbaimage.h"

namespace fern {

struct PixelSize {
    int width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};

// natural fitted within size x size keeping its aspect, rounded to the nearer pixel and at
// least 1; unchanged when it fits already and enlarge is false.
PixelSize fittedSize(PixelSize natural, int size, bool enlarge);

// source scaled down to width x height (each at most source's) as Qt's smooth scale of an
// ARGB32 image does it, so that both ways to a thumbnail agree: by averaging the area each
// output pixel covers when either side shrinks to less than half, else by interpolating
// between the four source pixels nearest each output pixel's centre. Weighted by alpha;
// null when the memory cannot be had.
RgbaImage smoothScaled(const RgbaImage& source, int width, int height);

// The stored pixels turned upright as an EXIF orientation (1 to 8) says.
RgbaImage turnedUpright(const RgbaImage& stored, int orientation);

}  // namespace fern
