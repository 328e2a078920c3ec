// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutlayout.h"

namespace fern {

// With a 19200 by 14400 twip screen the window is 9600 by 7200 twips and sits at 4800, 3600.
AboutLayout aboutLayout(const ScreenMetrics& screen, double decoWidth, double decoHeight)
{
    constexpr double edge = 30;  // the picture's and the text area's distance from the edges
    AboutLayout l;
    l.window.width = screen.widthTwips() / 2;
    l.window.height = screen.heightTwips() / 2;
    l.window.left = (screen.widthTwips() - l.window.width) / 2;
    l.window.top = (screen.heightTwips() - l.window.height) / 2;

    const double w = l.window.width - decoWidth;
    const double h = l.window.height - decoHeight;
    l.image = {edge, edge, w / 4, h / 4 * 3};
    l.text = {l.image.right(), edge, w / 4 * 3, l.image.height};
    // The strip below the picture is h / 4 minus the edge, since the picture ends at edge + h *
    // 3/4.
    const double free = h - l.image.bottom();
    l.label = {edge, l.image.bottom() + free / 5, 2580, 510};
    l.ok = {w / 4 * 3, l.label.top, w / 4, free / 4 * 2};
    // The top stays where the full height centred it.
    l.shrunkOuterHeight = l.window.height - free / 5;
    return l;
}

}  // namespace fern
