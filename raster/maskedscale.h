// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bringing a picture to icon size when one colour of it is to become transparent. A smooth
// scale blends the mask colour into the pixels beside it, and those blends no longer match
// the mask colour exactly, so they would stay opaque as a halo round the shape. Here the mask
// colour is keyed out first, at the source's own size, and the scale works on coverage.

#include <QImage>
#include <QSize>

namespace fern {

// source brought to size. Pixels of colour key (0xRRGGBB) take no part in the blending; an
// output pixel that the rest of the picture covers less than half becomes exactly key, every
// other one is opaque, coloured by the non-key pixels alone and never exactly key.
QImage scaleKeyed(const QImage& source, QSize size, QRgb key);

}  // namespace fern
