// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvaspen.h"
#include "editorrules.h"
#include "tools.h"

namespace fern::editor {

namespace {
// Only actions 64, 65 and 66 belong to this tool; for any other action band draws nothing and
// release returns at once.
bool copies(int action) { return action == 64 || action == 65 || action == 66; }
}  // namespace

void CopyTool::band(ToolContext& ctx)
{
    if (copies(ctx.state.action()))
        drawShape(ctx.model.canvas, boxShape(toCanvas(ctx.state.start), toCanvas(ctx.state.cur), 2, false));
}

bool CopyTool::release(ToolContext& ctx, QPointF, Qt::MouseButton, bool)
{
    if (!copies(ctx.state.action()))
        return true;
    // The band that band() drew on the canvas is erased before any cells are copied.
    eraseBand(*this, ctx);
    // Both corners move half a unit before cellOf turns them into cells; the size copyCells
    // returns becomes clipw and cliph.
    const QSize area = ctx.model.copyCells(cellOf(ctx.state.start + QPointF(0.5, 0.5)), cellOf(ctx.state.cur + QPointF(0.5, 0.5)));
    ctx.state.clipw = area.width();
    ctx.state.cliph = area.height();
    return true;
}

}  // namespace fern::editor
