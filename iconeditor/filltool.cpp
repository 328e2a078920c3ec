// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorrules.h"
#include "tools.h"

namespace fern::editor {

namespace {
// The middle of the anchor cell's left edge, where the fill reads its colour.
QPoint leftEdgeMiddle(const EditState& s)
{
    const QPoint cell = cellOf(s.start + QPointF(0.5, 0.5));
    return QPoint(kCell * cell.x(), kCell * cell.y() + 4);
}
}  // namespace

bool FillTool::release(ToolContext& ctx, QPointF, Qt::MouseButton, bool)
{
    ImageModel& m = ctx.model;
    const QPoint at = leftEdgeMiddle(ctx.state);
    const std::optional<QRgb> c = m.canvas.pixel(at.x(), at.y());
    const QRgb pen = m.canvas.foreColor & 0xFFFFFF;
    switch (ctx.state.action()) {
    case toolcode::Fill:
        m.takeundo();
        // Outside the image there is no colour to fill: nothing is painted.
        if (c) {
            m.canvas.fillColor = pen;
            m.canvas.fillStyle = FillStyle::Solid;
            ExtFloodFill(m.canvas, at.x(), at.y(), *c, FLOODFILLSURFACE);
        }
        m.reduceCanvasIntoImage();
        m.redrawpic();
        ctx.state.resetmark();
        return true;
    case toolcode::Fill + 2: {
        m.imageList.clear();
        m.imageList.maskColor = c ? int64_t(*c) : -1;
        m.imageList.add(m.image.image());
        m.imageList.add(m.image.image());
        m.takeundo();
        if (c) {
            m.image.setImage(m.imageList.overlay(1, 2, *c, pen));
            m.picture = m.image.image().copy();
        }
        m.imageList.clear();
        ctx.state.resetmark();
        m.redrawpic();
        return true;
    }
    default: return false;
    }
}

}  // namespace fern::editor
