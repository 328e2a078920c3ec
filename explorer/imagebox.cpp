#include "imagebox.h"

#include <QPainter>

namespace fern {

ImageBox::ImageBox(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
}

void ImageBox::setPicture(Picture picture)
{
    picture_ = std::move(picture);
    rendered_.reset();
    update();
}

void ImageBox::clearPicture()
{
    picture_.reset();
    rendered_.reset();
    update();
}

void ImageBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    if (!picture_ || area.isEmpty())
        return;
    // Rendered once per size: a metafile is not played again for every paint.
    const QImage& shown =
        rendered_.image(*picture_, area.size(), QRectF(QPointF(0, 0), QSizeF(area.size())), devicePixelRatioF());
    QPainter p(this);
    p.drawImage(area.topLeft(), shown);
}

}  // namespace fern
