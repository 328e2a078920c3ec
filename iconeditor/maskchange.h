// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Changing the mask colour throughout the image, without a window: the colour swap goes
// through the image list's overlay, as the colour replacement of the fill tool does.

#include "imagemodel.h"

namespace fern::editor {

// The model's mask colour becomes `newMask`; after the undo picture is taken, every image
// pixel of the old mask colour takes the new one and every other pixel keeps its colour.
// The image becomes its stored picture and the canvas is redrawn. The backgrounds of the
// picture areas stay as they are: only what is made from now on (a new image, an icon)
// follows the new colour.
void changeMaskColour(ImageModel& model, QRgb newMask);

}  // namespace fern::editor
