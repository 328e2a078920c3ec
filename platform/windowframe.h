// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame a window manager draws round a top-level window (title bar and borders), as the
// window manager itself states it. Qt keeps the frame it measured when a window was first
// framed, and under some window managers a maximised window loses its borders, so its
// frameGeometry() can be wrong by a border on each side until the window is framed again.

#include <QMargins>
#include <QRect>

class QWidget;

namespace fern {

// The frame round window: on X11 the window manager's _NET_FRAME_EXTENTS, where it sets
// them; elsewhere, or before the window is framed, what Qt reports (none offscreen).
QMargins windowFrameMargins(const QWidget* window);
// The window's outer rectangle, frame included, in screen pixels.
QRect outerFrame(const QWidget* window);
// Gives window the client geometry that puts its frame on frame, for a frame of margins.
void placeOuterFrame(QWidget* window, const QRect& frame, const QMargins& margins);

}  // namespace fern
