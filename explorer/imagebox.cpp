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
    update();
}

void ImageBox::clearPicture()
{
    picture_.reset();
    update();
}

void ImageBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!picture_)
        return;
    QPainter p(this);
    p.setClipRect(contentsRect());
    picture_->draw(p, QRectF(contentsRect()));
}

}  // namespace fern
