#include "canvaspen.h"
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

bool LineTool::release(ToolContext& ctx, QPointF, Qt::MouseButton, bool moved)
{
    Surface& canvas = ctx.model.canvas;
    const QPointF v(ctx.state.offsetV(), ctx.state.offsetV());
    const QPointF a = toCanvas(ctx.state.start + v), b = toCanvas(ctx.state.cur + v);
    const double boxPen = moved ? 2 : 4;
    switch (ctx.state.action()) {
    case 16:
        eraseBand(*this, ctx);
        drawShape(canvas, lineShape(a, b, 8));
        break;
    case 17:
        drawShape(canvas, boxShape(a, b, 2, false));
        canvas.fillStyle = FillStyle::Transparent;
        break;
    case 18:
        drawShape(canvas, boxShape(a, b, boxPen, true));
        canvas.fillStyle = FillStyle::Solid;
        break;
    case 20:
        drawShapeTwoColours(canvas, boxShape(a, b, boxPen, true), canvas.foreColor, ctx.rightColour);
        canvas.fillStyle = FillStyle::Solid;
        break;
    default: break;
    }
    return true;
}

}  // namespace fern::editor
