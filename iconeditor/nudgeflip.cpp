// SPDX-License-Identifier: GPL-3.0-or-later
#include "nudgeflip.h"

#include "editorrules.h"
#include "rasterops.h"

namespace fern::editor {

namespace {
// The image starts as the undo picture (a copy of itself), so the part that the shifted or
// mirrored painting leaves uncovered shows the image as it was.
void startFromUndo(ImageModel& m)
{
    m.takeundo();
    m.image.setImage(m.undo.image());
}

void finish(ImageModel& m)
{
    m.picture = m.image.image().copy();
    m.redrawpic();
}
}  // namespace

std::optional<Arrow> arrowForKey(const QString& key)
{
    if (key == QLatin1String("nleft"))
        return Arrow::Left;
    if (key == QLatin1String("nright"))
        return Arrow::Right;
    if (key == QLatin1String("nup"))
        return Arrow::Up;
    if (key == QLatin1String("ndown"))
        return Arrow::Down;
    return std::nullopt;
}

void nudge(ImageModel& m, Arrow arrow)
{
    startFromUndo(m);
    constexpr int n = kImageSize, rest = kImageSize - 1;
    switch (arrow) {
    // Image pixel (x, y) takes undo pixel (x + 1, y): column 31 stays uncovered.
    case Arrow::Left: StretchBlt(m.image, 0, 0, rest, n, m.undo, 1, 0, rest, n, rop::SrcCopy); break;
    case Arrow::Right: StretchBlt(m.image, 1, 0, rest, n, m.undo, 0, 0, rest, n, rop::SrcCopy); break;
    case Arrow::Up: StretchBlt(m.image, 0, 0, n, rest, m.undo, 0, 1, n, rest, rop::SrcCopy); break;
    case Arrow::Down: StretchBlt(m.image, 0, 1, n, rest, m.undo, 0, 0, n, rest, rop::SrcCopy); break;
    }
    finish(m);
}

void flip(ImageModel& m, Arrow arrow)
{
    startFromUndo(m);
    constexpr int n = kImageSize, last = kImageSize - 1;
    // A negative destination extent paints from the far edge back: pixel (x, y) takes
    // (31 - x, y), or (x, 31 - y).
    if (arrow == Arrow::Left || arrow == Arrow::Right)
        StretchBlt(m.image, last, 0, -n, n, m.undo, 0, 0, n, n, rop::SrcCopy);
    else
        StretchBlt(m.image, 0, last, n, -n, m.undo, 0, 0, n, n, rop::SrcCopy);
    finish(m);
}

}  // namespace fern::editor
