// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorrules.h"
#include "rasterops.h"
#include "tools.h"

namespace fern::editor {

namespace {
// Snapped points are cell centres; the paste rule speaks of round(x) of the pointer.
QPointF pointerOf(QPointF snapped) { return snapped + QPointF(0.5, 0.5); }

QImage clipPicture(const ToolContext& ctx)
{
    const int w = ctx.state.clipw / kCell, h = ctx.state.cliph / kCell;
    if (w <= 0 || h <= 0)
        return QImage();
    return ctx.model.clip.image().copy(0, 0, w, h).scaled(ctx.state.clipw, ctx.state.cliph, Qt::IgnoreAspectRatio,
                                                          Qt::FastTransformation);
}
}  // namespace

void PasteTool::band(ToolContext& ctx)
{
    if (ctx.state.action() != toolcode::Paste || !ctx.showPreview)
        return;
    ctx.showPreview(clipPicture(ctx), pasteCorner(pointerOf(ctx.state.cur), ctx.state.clipw, ctx.state.cliph));
}

bool PasteTool::release(ToolContext& ctx, QPointF releaseAt, Qt::MouseButton, bool)
{
    if (ctx.showPreview)
        ctx.showPreview(QImage(), QPoint());
    if (ctx.state.action() != toolcode::Paste)
        return true;
    const int w = ctx.state.clipw / kCell, h = ctx.state.cliph / kCell;
    // Nothing copied yet: the clip has no size and nothing is pasted.
    if (w <= 0 || h <= 0)
        return true;
    const QPoint at = pasteCorner(pointerOf(snapPoint(releaseAt)), ctx.state.clipw, ctx.state.cliph);
    StretchBlt(ctx.model.canvas, at.x(), at.y(), ctx.state.clipw, ctx.state.cliph, ctx.model.clip, 0, 0, w, h,
               rop::SrcCopy);
    return true;
}

}  // namespace fern::editor
