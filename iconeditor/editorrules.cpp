// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorrules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fern::editor {

// nearbyint under the default mode rounds halves to even, so 2.5 gives 2 and 3.5 gives 4; a
// pointer exactly on a half snaps to whichever neighbour is even.
int roundHalfEven(double v)
{
    // nearbyint follows the default rounding mode, which rounds halves to even.
    return int(std::nearbyint(v));
}

QPointF snapPoint(QPointF units)
{
    return QPointF(roundHalfEven(units.x()) - 0.5, roundHalfEven(units.y()) - 0.5);
}

// Example: x = 0.4 rounds to 0 and gives cell -1; x = 3.6 rounds to 4 and gives cell 3.
QPoint cellOf(QPointF units) { return QPoint(roundHalfEven(units.x()) - 1, roundHalfEven(units.y()) - 1); }

int keymodeFor(Qt::KeyboardModifiers modifiers, int previous)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // With more than one modifier held the previous code is kept, so the code stays one of 0, 1, 2
    // or 4.
    const int held = int(shift) + int(ctrl) + int(alt);
    if (held > 1)
        return previous;
    if (shift)
        return 1;
    if (ctrl)
        return 2;
    if (alt)
        return 4;
    return 0;
}

int nextMagsize(int magsize)
{
    switch (magsize) {
    case 64: return 32;
    case 32: return 16;
    case 16: return 8;
    // The default takes 8 and any unexpected size back to 64.
    default: return 64;
    }
}

QString zoomLabel(int magsize)
{
    switch (magsize) {
    case 64: return QStringLiteral("x1");
    case 32: return QStringLiteral("x2");
    case 16: return QStringLiteral("x4");
    // The magnifier is 128 pixels across and shows 2 * magsize canvas pixels: 64 gives x1, 8 gives
    // 16 pixels and x8.
    default: return QStringLiteral("x8");
    }
}

QRect magnifierSource(QPointF units, int magsize)
{
    const int side = 2 * magsize;
    const int px = kCell * roundHalfEven(units.x());
    const int py = kCell * roundHalfEven(units.y());
    // Example: magsize 16 and x = 10 units give px 80 and left 80 - 16 - 4 = 60, a 32-pixel
    // square; left never exceeds 256 - 32 = 224.
    const int left = std::clamp(px - magsize - 4, 0, kCanvas - side);
    const int top = std::clamp(py - magsize - 4, 0, kCanvas - side);
    return QRect(left, top, side, side);
}

QPoint pasteCorner(QPointF units, int clipw, int cliph)
{
    // Example: x = 10 units and a clip 24 pixels wide give 80 - 4 - 12 = 64.
    return QPoint(kCell * roundHalfEven(units.x()) - 4 - clipw / 2, kCell * roundHalfEven(units.y()) - 4 - cliph / 2);
}

int scaledSourcePixel(int j, int from, int to)
{
    // An empty picture or copy has no pixel to map, so 0 is returned.
    if (from <= 0 || to <= 0)
        return 0;
    const int64_t n = from, m = to;
    if (from < to)
        return int(j * n / m);
    // When reducing, first and last bound the run of pixels whose rounded-down j' * m / n equals
    // j. Example: n = 256, m = 32, j = 3 gives 24 to 31 and pixel 27.
    const int64_t first = (j * n + m - 1) / m;
    const int64_t last = ((j + 1) * n + m - 1) / m - 1;
    return int(std::min<int64_t>((first + last) / 2, n - 1));
}

}  // namespace fern::editor
