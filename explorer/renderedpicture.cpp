// SPDX-License-Identifier: GPL-3.0-or-later
#include "renderedpicture.h"

#include <QPainter>

namespace fern {

const QImage& RenderedPicture::image(const Picture& picture, QSize area, const QRectF& target, qreal dpr)
{
    // The cache is used only when the image is non-null and all three inputs match, so an empty or
    // failed image is built again on every call.
    if (!image_.isNull() && area == area_ && target == target_ && dpr == dpr_)
        return image_;
    area_ = area;
    target_ = target;
    dpr_ = dpr;
    image_ = QImage();
    if (area.isEmpty())
        return image_;
    // The image is sized in device pixels: an area of 200 x 100 at a ratio of 1.5 gives 300 x 150.
    image_ = QImage((QSizeF(area) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull())
        return image_;  // too large for the memory left: nothing is shown
    image_.setDevicePixelRatio(dpr);
    image_.fill(Qt::transparent);
    QPainter p(&image_);
    picture.draw(p, target);
    return image_;
}

}  // namespace fern
