// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shapes the editor's tools draw on the canvas, in canvas pixels with real-valued
// coordinates: a snapped point lies on a grid line between pixels, so a pen centred on it
// must be placed to the half pixel. A pixel belongs to a shape when its centre does. Each
// shape touches every pixel once, through the surface's own pixel plotting, so that an
// inverting pen drawn twice gives the canvas back.

#include "surface.h"

#include <QPointF>
#include <QRectF>

namespace fern::editor {

struct Shape {
    enum class Kind { Line, BoxOutline, BoxFilled, CircleOutline, CircleFilled } kind = Kind::Line;
    QPointF a, b;       // line ends or box corners; a is the centre of a circle
    double radius = 0;  // circles
    double pen = 1;     // pen width in pixels

    bool covers(double x, double y) const;
    // Pixels that may be covered (whole pixels, unclipped).
    QRect bounds() const;
    // The parts of the horizontal line at height y that may be covered, as up to two
    // intervals [x0, x1] in out; returns how many. Drawing visits these only, so a shape
    // costs its own area, never the area of its bounding box.
    int spans(double y, double out[4]) const;
    // The inside of a filled shape, without its outline (where a fill colour goes).
    bool insideOnly(double x, double y) const;
};

Shape lineShape(QPointF a, QPointF b, double pen);
Shape dotShape(QPointF at, double pen);
Shape boxShape(QPointF a, QPointF b, double pen, bool filled);
Shape circleShape(QPointF centre, double radius, double pen, bool filled);

// Draws the shape in the surface's pen colour and mode (invert mode inverts each pixel once).
void drawShape(Surface& surface, const Shape& shape);
// Draws a filled shape with its outline in `outline` and its inside in `inside`, copy mode.
void drawShapeTwoColours(Surface& surface, const Shape& shape, QRgb outline, QRgb inside);

}  // namespace fern::editor
