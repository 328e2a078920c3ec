// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorrules.h"
#include "tools.h"

namespace fern::editor {

bool PickTool::release(ToolContext& ctx, QPointF, Qt::MouseButton button, bool)
{
    // Pick with a modifier held returns false and leaves the action open.
    if (ctx.state.action() != toolcode::Pick)
        return false;
    ImageModel& m = ctx.model;
    // The colour comes from the top-left pixel of the cell where the button went down.
    const QPoint cell = cellOf(ctx.state.start + QPointF(0.5, 0.5));
    // The cell's top-left canvas pixel is read; a start of 2.5 units gives cell 2 and pixel 16. A
    // cell of -1 lies outside, and the result is then empty.
    const std::optional<QRgb> c = m.canvas.pixel(kCell * cell.x(), kCell * cell.y());
    // The pick callback is optional, and with none set the colour is dropped.
    if (ctx.picked)
        ctx.picked(button, c);
    // The canvas is redrawn from the image, which removes any marks left on it.
    m.redrawpic();
    ctx.state.resetmark();
    return true;
}

Tool& toolFor(int toolCode)
{
    // One instance of each tool serves every action; their state lives in the context.
    static LineTool line;
    static CircleTool circle;
    static CopyTool copy;
    static PasteTool paste;
    static FillTool fill;
    static PickTool pick;
    switch (toolCode) {
    case toolcode::Circle: return circle;
    case toolcode::Copy: return copy;
    case toolcode::Paste: return paste;
    case toolcode::Fill: return fill;
    case toolcode::Pick: return pick;
    default: return line;
    }
}

void eraseBand(Tool& tool, ToolContext& ctx)
{
    Surface& canvas = ctx.model.canvas;
    // Drawing in invert mode twice gives back the original pixels, so this pass removes the band.
    // Copy mode is restored afterwards so that later drawing paints normally.
    canvas.drawMode = DrawMode::Invert;
    tool.band(ctx);
    canvas.drawMode = DrawMode::Copy;
}

}  // namespace fern::editor
