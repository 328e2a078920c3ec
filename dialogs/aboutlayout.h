// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about box's layout rule, in twips, as a pure function of the screen and the window
// frame: half the screen, the picture in the left quarter and top three quarters of the
// inner area, the read-me beside it, the contact line and OK in the strip below, and the
// window then shortened by a fifth of that strip.

#include "layoutrules.h"

namespace fern {

struct AboutLayout {
    TwipRect window;            // outer frame before the final shrink, centred
    TwipRect image, text, label, ok;  // inside the window
    double shrunkOuterHeight = 0;
};

// decoWidth and decoHeight: the frame and title bar around the inner area, in twips.
AboutLayout aboutLayout(const ScreenMetrics& screen, double decoWidth, double decoHeight);

}  // namespace fern
