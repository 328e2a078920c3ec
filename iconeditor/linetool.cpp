// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvaspen.h"
#include "editorrules.h"
#include "tools.h"

namespace fern::editor {

void LineTool::band(ToolContext& ctx)
{
    const QPointF a = toCanvas(ctx.state.start), b = toCanvas(ctx.state.cur);
    switch (ctx.state.action()) {
    case 16: drawShape(ctx.model.canvas, lineShape(a, b, 2)); break;
    case 17: drawShape(ctx.model.canvas, boxShape(a, b, 2, false)); break;
    case 18:
    case 20: drawShape(ctx.model.canvas, boxShape(a, b, 2, true)); break;
    default: break;
    }
}

bool LineTool::keepsFirstBand(int action) const { return action == 17 || action == 18 || action == 20; }

// The outline pen of a final box: 2 pixels after a drag, 4 after a click that did not move.
// Both are thinner than a cell. Placed on the cells' bottom-right corners they run over the
// pixel the reduction reads there; on the cells' centres they would pass between the pixels
// it reads and the box would never reach the image, so there the outline is one cell wide,
// which also covers the rubber band under it.
static double boxPen(const EditState& state, bool moved)
{
    if (state.offsetV() == 0.0)
        return kCell;
    return moved ? 2 : 4;
}

bool LineTool::release(ToolContext& ctx, QPointF, Qt::MouseButton, bool moved)
{
    Surface& canvas = ctx.model.canvas;
    const QPointF v(ctx.state.offsetV(), ctx.state.offsetV());
    const QPointF a = toCanvas(ctx.state.start + v), b = toCanvas(ctx.state.cur + v);
    const double pen = boxPen(ctx.state, moved);
    switch (ctx.state.action()) {
    case 16:
        eraseBand(*this, ctx);
        drawShape(canvas, lineShape(a, b, 8));
        break;
    case 17:
        drawShape(canvas, boxShape(a, b, ctx.state.offsetV() == 0.0 ? pen : 2, false));
        canvas.fillStyle = FillStyle::Transparent;
        break;
    case 18:
        drawShape(canvas, boxShape(a, b, pen, true));
        canvas.fillStyle = FillStyle::Solid;
        break;
    case 20:
        drawShapeTwoColours(canvas, boxShape(a, b, pen, true), canvas.foreColor, ctx.rightColour);
        canvas.fillStyle = FillStyle::Solid;
        break;
    default: break;
    }
    return true;
}

}  // namespace fern::editor
