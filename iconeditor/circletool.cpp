// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvaspen.h"
#include "tools.h"

#include <cmath>

namespace fern::editor {

namespace {
// r = abs(curx - startx) + abs(cury - starty) units: the drag's length along the grid.
double radiusUnits(const EditState& s) { return std::abs(s.cur.x() - s.start.x()) + std::abs(s.cur.y() - s.start.y()); }
}  // namespace

void CircleTool::band(ToolContext& ctx)
{
    const int action = ctx.state.action();
    if (action != 32 && action != 33 && action != 34 && action != 36)
        return;
    const double r = 8 * radiusUnits(ctx.state);
    drawShape(ctx.model.canvas, circleShape(toCanvas(ctx.state.cur), r, 2, action != 32));
}

bool CircleTool::release(ToolContext& ctx, QPointF, Qt::MouseButton, bool)
{
    Surface& canvas = ctx.model.canvas;
    const int action = ctx.state.action();
    if (action != 32 && action != 33 && action != 34 && action != 36)
        return true;
    eraseBand(*this, ctx);
    const double v = ctx.state.offsetV();
    const QPointF centre = toCanvas(ctx.state.cur + QPointF(v, v));
    const double r = 8 * radiusUnits(ctx.state);
    if (action == 32)
        drawShape(canvas, circleShape(centre, r, 8, false));
    else if (action == 34)
        drawShape(canvas, circleShape(centre, r, 8, true));
    else
        drawShapeTwoColours(canvas, circleShape(centre, r, 8, true), canvas.foreColor, ctx.rightColour);
    // The canvas keeps the fill style of the last shape: the pattern operations use it.
    canvas.fillStyle = action == 32 ? FillStyle::Transparent : FillStyle::Solid;
    return true;
}

}  // namespace fern::editor
