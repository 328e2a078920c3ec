// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The classic icon routines under their own names. A handle stands for an icon taken from a
// file; it lives until DestroyIcon, and the live handles can be counted, so that a test can
// see that no operation leaks one.

#include "iconimage.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

namespace fern {

class Surface;

using HICON = intptr_t;
using HINSTANCE = intptr_t;

// index -1: the number of icons in the file; otherwise a handle to icon index, 0 when the
// file or that icon cannot be read. path is the 8-bit (local encoding) path.
HICON ExtractIconA(HINSTANCE instance, const QByteArray& path, int index);
bool DestroyIcon(HICON handle);
// flags: 1 mask alone, 2 image alone, 3 image through its mask. The icon is stretched to
// width x height (0 means its own size). step picks an animated cursor's frame; a step
// past the last frame fails. brush is unused (no flicker-free background).
constexpr int DI_MASK = 1;
constexpr int DI_IMAGE = 2;
constexpr int DI_NORMAL = 3;
bool DrawIconEx(Surface& surface, int x, int y, HICON handle, int width, int height, int step, intptr_t brush,
                int flags);

// The steps DrawIconEx can draw of the icon behind handle: an animated cursor's steps, 1 for
// a plain icon (which draws at any step), 0 for a handle that is not live. Loops over an
// icon's frames end here, not at the first step that fails to draw.
int iconStepCount(HICON handle);

// A handle for an icon made in the program (the image list's icons).
HICON registerIcon(Icon icon);
// The icon behind a live handle, or nullptr.
std::shared_ptr<const Icon> iconForHandle(HICON handle);
int liveIconHandles();

// Draws one icon image onto surface, stretched to the rectangle, by the flags above.
void drawIconImage(Surface& surface, const IconImage& icon, int x, int y, int width, int height, int flags);

}  // namespace fern
