// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturearea.h"

#include "editorrules.h"

#include <QMouseEvent>
#include <QPainter>

namespace fern::editor {

PictureArea::PictureArea(Surface* surface, int side, QWidget* parent) : QFrame(parent), surface_(surface), side_(side)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // The sunken panel's two-pixel border takes two pixels on each side, so side + 4 leaves a side
    // x side area for the drawing.
    setFixedSize(side + 4, side + 4);
}

void PictureArea::setSurface(Surface* surface)
{
    surface_ = surface;
    update();
}

void PictureArea::setOverlay(const QImage& overlay, QPoint at)
{
    overlay_ = overlay;
    overlayAt_ = at;
    update();
}

QPointF PictureArea::unitsAt(QPointF widgetPos) const
{
    const QPointF inner = widgetPos - QPointF(contentsRect().topLeft());
    // Example: on a 256-pixel area, a point 40 pixels inside the border is 40 * 32 / 256 = 5
    // units.
    return inner * (double(kImageSize) / side_);
}

void PictureArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    // The drawing area is a fixed side_ square from the contents' corner, and the clip keeps the
    // overlay inside it.
    const QRect area(contentsRect().topLeft(), QSize(side_, side_));
    p.setClipRect(area);
    // Areas smaller than their surface would never occur; larger ones show it whole, scaled
    // by whole pixels so that cells stay crisp.
    p.drawImage(area, surface_->image());
    if (!overlay_.isNull())
        p.drawImage(area.topLeft() + overlayAt_, overlay_);
}

void PictureArea::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(unitsAt(event->position()), event->button(), event->modifiers());
    // mousePressed is sent for every button, and clicked follows it for the left button only.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// Mouse tracking is never turned on here, so Qt sends moves only while a button is held.
void PictureArea::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(unitsAt(event->position())); }

void PictureArea::mouseReleaseEvent(QMouseEvent* event) { emit mouseReleased(unitsAt(event->position()), event->button()); }

}  // namespace fern::editor
