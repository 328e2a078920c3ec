// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Nudging the image one pixel along an arrow, or mirroring it, as the arrow buttons of
// `NToolbar` do. The work is done on the image model alone, so it runs without a window.

#include "imagemodel.h"

#include <QString>
#include <optional>

namespace fern::editor {

enum class Arrow { Left, Right, Up, Down };

// The arrow of an `NToolbar` button key ("nleft", "nright", "nup", "ndown").
std::optional<Arrow> arrowForKey(const QString& key);

// Takes the undo picture, then paints it back onto the image one pixel along the arrow; the
// line the shift uncovers keeps the image's own edge line, which is therefore doubled. The
// image becomes its stored picture and the canvas is redrawn.
void nudge(ImageModel& model, Arrow arrow);

// Takes the undo picture, then paints it back mirrored: left and right swap for the
// horizontal arrows, top and bottom for the vertical ones. Stored and redrawn as a nudge.
void flip(ImageModel& model, Arrow arrow);

}  // namespace fern::editor
