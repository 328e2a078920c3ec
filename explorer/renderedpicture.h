// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture drawn once into an image for one size and painted from that image afterwards, so
// that a heavy metafile plays once per size, not on every paint or resize.

#include "picture.h"

#include <QImage>

namespace fern {

class RenderedPicture {
public:
    // The picture drawn over target into an image of area logical pixels at the given device
    // pixel ratio, transparent where it does not draw; drawn again only when one of them
    // changed since the last call.
    const QImage& image(const Picture& picture, QSize area, const QRectF& target, qreal dpr);
    // Forgets the image: the next call draws (for a new picture).
    void reset() { image_ = QImage(); }

private:
    QImage image_;
    QSize area_;
    QRectF target_;
    qreal dpr_ = 0;
};

}  // namespace fern
