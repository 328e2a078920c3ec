// SPDX-License-Identifier: GPL-3.0-or-later
#include "surfacebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace fern {

// The surface starts at 1 x 1 until a resize or a clear sizes it to the inner area.
SurfaceBox::SurfaceBox(QWidget* parent) : QFrame(parent), surface_(QSize(1, 1))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
}

// The size is held at 1 x 1 or more, even when the border takes up the whole widget.
QSize SurfaceBox::innerSize() const { return contentsRect().size().expandedTo(QSize(1, 1)); }

void SurfaceBox::clearDrawing(QRgb background)
{
    // Only the low 24 bits of the colour, red, green and blue, are passed on; the alpha byte is
    // dropped.
    surface_ = Surface(innerSize(), background & 0xFFFFFF);
    update();
}

void SurfaceBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The surface is resized only when the inner size actually changed.
    if (surface_.image().size() != innerSize())
        surface_.resize(innerSize());
}

void SurfaceBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    // The surface is drawn from the contents' corner, inside the two-pixel border.
    p.drawImage(contentsRect().topLeft(), surface_.image());
}

void SurfaceBox::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    // Only the left button reports a click, after the frame's own handling.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

}  // namespace fern
