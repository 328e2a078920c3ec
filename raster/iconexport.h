// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What extraction writes besides the ICO file: the bitmap with the icon over the mask
// colour, its mask and its bare image side by side, and a transparent PNG-ready image.

#include "iconimage.h"

#include <QImage>

namespace fern {

class Surface;

// Draws the extraction renderings of size s onto surface: the icon through its mask at
// (0, 0), the mask at (s, 0) and the image alone at (0, s); at s = 64 only the first.
void drawExtractionRenderings(Surface& surface, const IconImage& icon, int s);

// The icon as ARGB: transparent where masked (or by its own alpha).
QImage iconAsArgb(const IconImage& icon);

// The rendering size in pixels for an `iconsize` index 0 to 3 (16, 32, 48, 64).
int renderingSizeForIndex(int index);

}  // namespace fern
