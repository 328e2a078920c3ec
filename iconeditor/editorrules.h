// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's pointer, zoom and magnifier rules as plain functions: every picture area is
// addressed in image units (0 to 32), one unit being one image pixel and eight canvas pixels.

#include <QPointF>
#include <QRect>
#include <QString>
#include <QtCore/qnamespace.h>

namespace fern::editor {

constexpr int kImageSize = 32;   // XSize and YSize: the image is 32 x 32 and nothing changes it
constexpr int kCell = 8;         // canvas pixels per image pixel
constexpr int kCanvas = kImageSize * kCell;
constexpr int kMagnifier = 128;  // magnifier drawing area, pixels

// Round to the nearest whole number, a half going to the even neighbour.
int roundHalfEven(double v);

// The snapped point (round(x) - 0.5, round(y) - 0.5): the centre of the cell whose right
// and bottom edges are the grid lines nearest the pointer.
QPointF snapPoint(QPointF units);
// The 0-based cell of a snapped point, or of the pointer itself (-1 left of or above the image).
QPoint cellOf(QPointF units);

// The modifier code of a press: 0 none, 1 Shift, 2 Ctrl, 4 Alt; two or three together keep
// the previous code.
int keymodeFor(Qt::KeyboardModifiers modifiers, int previous);

// Magnifier half-size cycle 64, 32, 16, 8, 64 ... and its zoom label.
int nextMagsize(int magsize);
QString zoomLabel(int magsize);

// The canvas square the magnifier shows for a pointer at `units`: 2 * magsize pixels wide,
// centred on the selected cell and kept inside the canvas at both corners.
QRect magnifierSource(QPointF units, int magsize);

// Canvas pixel of the top-left corner of the paste clip for a pointer at `units`.
QPoint pasteCorner(QPointF units, int clipw, int cliph);

// The pixel of a picture `from` pixels wide that stands for pixel j of its copy `to` pixels
// wide. A picture enlarged by the raster services repeats each of its pixels over a run (pixel
// k shows source pixel k * n / m, rounded down); the middle of that run gives the source pixel
// back, so that an icon stretched over a box and scaled back down is the icon again, not the
// icon moved by a pixel. A smaller picture is enlarged the same way.
int scaledSourcePixel(int j, int from, int to);

}  // namespace fern::editor
