// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Special menu: thirteen raster operations that combine the image with the copy
// buffer and the pattern. Each item is nothing but its operation code; the surface's
// generic ternary raster operation does the work, so no item has code of its own.

#include "imagemodel.h"
#include "surface.h"

#include <QString>
#include <array>
#include <cstdint>

namespace fern::editor {

struct SpecialOperation {
    const char* caption;  // the menu caption, access key included
    uint32_t code;        // the ternary raster-operation code
};

// Items 1 to 13 of the Special menu, in menu order.
const std::array<SpecialOperation, 13>& specialOperations();

// Whether an operation's result depends on the pattern at all (its truth table differs
// between pattern bit 0 and 1).
bool ropUsesPattern(uint32_t code);

// Takes the undo picture, then paints the whole copy buffer onto the image under the code:
// each pixel D of the image, with S the buffer pixel at the same place and P the pattern
// colour, takes the code's result. A transparent fill style is a hollow brush, which has
// no pattern to give: an operation that needs one leaves the image as it is. The image
// becomes its stored picture and the canvas is redrawn; the buffer is not changed.
void combineWithBuffer(ImageModel& model, uint32_t code, QRgb pattern, FillStyle fillStyle);

}  // namespace fern::editor
