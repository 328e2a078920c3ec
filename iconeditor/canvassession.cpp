// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvassession.h"

#include "canvaspen.h"
#include "editorrules.h"
#include "tools.h"

namespace fern::editor {

// The tool context for one call, bound to this session. Tools reach the model, the state and both
// colours through it. Its two callbacks write back the paste preview and a picked colour.
struct CanvasSession::Context : ToolContext {
    explicit Context(CanvasSession& s)
        : ToolContext{s.model, s.state, s.left_, s.right_, {}, {}}
    {
        showPreview = [&s](const QImage& img, QPoint at) {
            s.preview_ = img;
            s.previewAt_ = at;
        };
        // A left pick sets both the pen and the left colour; a right pick sets only the right
        // colour. Alpha is dropped in both cases.
        picked = [&s](Qt::MouseButton button, std::optional<QRgb> c) {
            if (button != Qt::LeftButton && button != Qt::RightButton)
                return;  // any other button picks nothing and the tool stays
            // Outside the image there is no colour to take, but the pick is over all the same.
            if (c && button == Qt::LeftButton) {
                s.setPenColour(*c);
                s.left_ = *c & 0xFFFFFF;
            } else if (c) {
                s.right_ = *c & 0xFFFFFF;
            }
            s.state.curtool = s.state.lasttool;
        };
    }
};

CanvasSession::CanvasSession(ImageModel& m, EditState& s) : model(m), state(s) {}

void CanvasSession::setLeftColour(QRgb c)
{
    // Stored colours keep no alpha.
    left_ = c & 0xFFFFFF;
    setPenColour(c);
}

void CanvasSession::setRightColour(QRgb c) { right_ = c & 0xFFFFFF; }

bool CanvasSession::press(QPointF units, Qt::MouseButton, Qt::KeyboardModifiers modifiers)
{
    // With no tool on, a press does nothing and is not an edit.
    if (!state.toolon)
        return false;
    state.mousemode = 1;
    state.markstate = 0;
    state.firstmove = true;
    state.keymode = keymodeFor(modifiers, state.keymode);
    // start and cur both begin at the snapped press point. The raw point is kept so that movement
    // within one snap cell is still noticed.
    state.start = state.cur = snapPoint(units);
    moved_ = false;
    pressedAt_ = units;

    Surface& canvas = model.canvas;
    const QPointF anchor = toCanvas(state.start);
    const int action = state.action();
    // Action 16 marks the anchor with a 4-pixel dot in copy mode. From 32 up the dot is inverted
    // unless ntdraw is "1", so drawing it again gives the canvas back.
    if (action == 16) {
        canvas.drawMode = DrawMode::Copy;
        drawShape(canvas, dotShape(anchor, 4));
    } else if (action >= 32 && state.ntdraw != QStringLiteral("1")) {
        canvas.drawMode = DrawMode::Invert;
        drawShape(canvas, dotShape(anchor, 4));
        canvas.drawMode = DrawMode::Copy;
    }
    // A press with the Pick tool is not an edit.
    return state.curtool != toolcode::Pick;
}

void CanvasSession::mark(QPointF snapped)
{
    Surface& canvas = model.canvas;
    // Drawing the same 2-pixel dot twice in invert mode gives the canvas back.
    canvas.drawMode = DrawMode::Invert;
    drawShape(canvas, dotShape(toCanvas(snapped), 2));
    canvas.drawMode = DrawMode::Copy;
}

void CanvasSession::hover(QPointF snapped, QPointF units)
{
    // markstate 2 resets both slots without erasing anything. After the first move, each move
    // stores the new point in one slot and inverts the point in the other slot, which holds the
    // previous move's mark. The first move after a press only draws its mark.
    if (state.markstate == 2) {
        state.slotA = state.slotB = snapped;
        state.markstate = 0;
    } else if (state.markstate == 0 && !state.firstmove) {
        state.slotA = snapped;
        mark(state.slotB);
        state.markstate = 1;
    } else if (state.markstate == 1 && !state.firstmove) {
        state.slotB = snapped;
        mark(state.slotA);
        state.markstate = 0;
    }
    mark(snapped);
    state.firstmove = false;
    label1 = QStringLiteral("X=%1").arg(roundHalfEven(units.x()));
    label2 = QStringLiteral("Y=%1").arg(roundHalfEven(units.y()));
}

void CanvasSession::drag(QPointF snapped)
{
    Tool& tool = toolFor(state.curtool);
    Context ctx(*this);
    Surface& canvas = model.canvas;
    canvas.drawMode = DrawMode::Invert;
    // Bands are drawn in invert mode. The old band is drawn again to erase it, cur moves, and the
    // new band is drawn. A tool that keeps its first band skips the erase on the first drag.
    if (tool.keepsFirstBand(state.action()) && state.firstmove)
        state.firstmove = false;
    else
        tool.band(ctx);
    state.cur = snapped;
    tool.band(ctx);
    canvas.drawMode = DrawMode::Copy;
    // The readouts show start minus current, so dragging left or up gives positive values.
    label1 = QStringLiteral("CX=%1").arg(qRound(state.start.x() - state.cur.x()));
    label2 = QStringLiteral("CY=%1").arg(qRound(state.start.y() - state.cur.y()));
}

void CanvasSession::move(QPointF units)
{
    const QPointF snapped = snapPoint(units);
    switch (state.mousemode) {
    case 0: hover(snapped, units); break;
    case 1:
        if (units != pressedAt_)
            moved_ = true;
        drag(snapped);
        break;
    // Any other mode is reset to hover, and the move is ignored.
    default: state.mousemode = 0; break;
    }
}

void CanvasSession::release(QPointF units, Qt::MouseButton button)
{
    // Only a release that follows a handled press does anything.
    if (state.mousemode != 1)
        return;
    if (units != pressedAt_)
        moved_ = true;
    // The pen takes the released button's colour before the tool finishes.
    if (button == Qt::LeftButton)
        setPenColour(left_);
    else if (button == Qt::RightButton)
        setPenColour(right_);
    model.canvas.drawMode = DrawMode::Copy;

    const bool picking = state.action() == toolcode::Pick;
    Context ctx(*this);
    const bool ended = toolFor(state.curtool).release(ctx, units, button, moved_);
    // After a pick, the tool stays on only while the tool selection reports a button down.
    if (picking)
        state.toolon = tools.anyDown();

    // End of action, with the tool a colour pick may just have restored.
    if (state.action() <= 255) {
        // Action codes up to 255 end here. Undo is taken, the marks are reset and the picture is
        // committed.
        model.takeundo();
        state.resetmark();
        model.commitpic();
    } else if (!ended) {
        // No release step for this code: the action stays open until the next press.
    }
}

}  // namespace fern::editor
