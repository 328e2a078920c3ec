// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The narrow base of the drawing tools: a tool sees the drag in image units and draws
// through the image model's surfaces; it never sees the window. The session (canvassession.h)
// runs the common part of every action: snapping, marks, readouts and the end-of-action rule.

#include "editstate.h"
#include "imagemodel.h"

#include <QImage>
#include <QPointF>
#include <QtCore/qnamespace.h>
#include <functional>
#include <optional>

namespace fern::editor {

// What a tool may reach.
struct ToolContext {
    ImageModel& model;
    EditState& state;
    QRgb leftColour = 0;
    QRgb rightColour = 0;
    // Paste preview on the screen only: the clip enlarged, its corner in canvas pixels
    // (a null image removes the preview).
    std::function<void(const QImage&, QPoint)> showPreview;
    // The colour-pick tool's pick for the given button: the colour under the press, or none
    // when the press was outside the image.
    std::function<void(Qt::MouseButton, std::optional<QRgb>)> picked;
};

class Tool {
public:
    virtual ~Tool() = default;
    // One pass of the rubber band for the current point of the state (inverting, pen 2);
    // the same pass again removes it.
    virtual void band(ToolContext&) {}
    // Whether the first drag move skips the erase pass for this action code.
    virtual bool keepsFirstBand(int) const { return false; }
    // The release: the pen colour and copy mode are already set. Returns false when the
    // action code has nothing to do on release above 255 (the action then stays open).
    virtual bool release(ToolContext& ctx, QPointF releaseAt, Qt::MouseButton button, bool moved) = 0;
};

// Canvas pixels of a point in units.
inline QPointF toCanvas(QPointF units) { return units * 8.0; }

}  // namespace fern::editor
