// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The image list as a converter from pictures to icons: images are brought to the list's
// size on the way in; an icon taken out masks the pixels of the mask colour.

#include "iconimage.h"

#include <QImage>
#include <vector>

namespace fern {

class ImageList {
public:
    int imageWidth = 32;
    int imageHeight = 32;
    // 0xRRGGBB, or -1 for no mask colour.
    int64_t maskColor = -1;

    void clear() { images_.clear(); }
    int count() const { return int(images_.size()); }
    // Adds a picture brought to the list's size (nearest pixel, so colours stay exact);
    // returns its index from 1.
    int add(const QImage& picture);
    const QImage& image(int index) const { return images_.at(size_t(index - 1)); }

    // Image index (from 1) as an icon: pixels of the mask colour transparent (and black in
    // the colour image, as the classic list leaves them); no mask colour: all opaque.
    IconImage extractIcon(int index) const;

    // Two equal entries overlaid: every pixel of colour c takes colour b.
    QImage overlay(int first, int second, QRgb c, QRgb b) const;

private:
    std::vector<QImage> images_;
};

}  // namespace fern
