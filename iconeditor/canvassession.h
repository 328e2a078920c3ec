// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the mouse does on the canvas, without a window: the press, the pointer mark
// and rubber bands of a move, the release with its end-of-action rule, and the readouts.
// The window feeds it mouse events in image units and shows what it leaves behind.

#include "editstate.h"
#include "imagemodel.h"
#include "toolselection.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QtCore/qnamespace.h>

namespace fern::editor {

class CanvasSession {
public:
    CanvasSession(ImageModel& model, EditState& state);

    ImageModel& model;
    EditState& state;
    ToolSelection tools;

    // The left and right colours; the pen colour is the canvas's pen.
    QRgb leftColour() const { return left_; }
    QRgb rightColour() const { return right_; }
    QRgb penColour() const { return model.canvas.foreColor & 0xFFFFFF; }
    // The left colour changes the pen colour with it.
    void setLeftColour(QRgb c);
    void setRightColour(QRgb c);
    void setPenColour(QRgb c) { model.canvas.foreColor = c & 0xFFFFFF; }

    // Returns true when the press counts as an edit (the modified state becomes "Modified").
    bool press(QPointF units, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void move(QPointF units);
    void release(QPointF units, Qt::MouseButton button);
    // Whether the pointer moved at all between the last press and its release, even within
    // one cell: the box tools' outline pen depends on it.
    bool pointerMoved() const { return moved_; }

    // Label1 and Label2 after the last move ("CX =32" before the first readout).
    QString label1 = QStringLiteral("CX =32");
    QString label2 = QStringLiteral("CX =32");

    // The paste preview: shown on the screen over the canvas, never stored in it.
    const QImage& preview() const { return preview_; }
    QPoint previewAt() const { return previewAt_; }

private:
    struct Context;
    void hover(QPointF snapped, QPointF units);
    void drag(QPointF snapped);
    void mark(QPointF snapped);

    QRgb left_ = 0;
    QRgb right_ = 0;
    bool moved_ = false;
    QPointF pressedAt_;
    QImage preview_;
    QPoint previewAt_;
};

}  // namespace fern::editor
