// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's image model: the canvas (the image enlarged eight times, where the tools
// draw), the image itself (the document), the undo picture and the copy buffer, all on the
// shared surface class, with the steps that move drawings between them.

#include "imagelist.h"
#include "surface.h"

#include <QImage>

namespace fern::editor {

class ImageModel {
public:
    explicit ImageModel(QRgb maskColour = 0xFF00FF);

    Surface canvas;  // editpic: 256 x 256
    Surface image;   // thumb1: 32 x 32, the document
    Surface undo;    // undopic
    Surface clip;    // clipbuffer: the last copied area at its top-left corner
    // The image's stored picture: what the image area shows when it is cleared.
    QImage picture;
    // ImageList2: makes icons and swaps colours.
    ImageList imageList;

    QRgb maskColour() const { return mask_; }
    // A blank model in the mask colour: canvas, image, undo picture and copy buffer.
    void reset(QRgb maskColour);
    // A new mask colour for what comes next (new images, icons); the four areas keep the
    // backgrounds they have.
    void setMaskColour(QRgb maskColour) { mask_ = maskColour & 0xFFFFFF; }

    // The canvas pixel that stands for each cell when the canvas is reduced to the image; it
    // follows the placement offset of the final shapes (0 or 0.5 units, the setting usentdraw).
    QPoint sampleInCell() const { return sample_; }
    void setPlacementOffset(double units);

    // The canvas reduced 8:1 into the image.
    void reduceCanvasIntoImage();
    // Reduction, the stored picture, and the canvas redrawn from the image.
    void commitpic();
    // Every image pixel fills its whole cell of the canvas.
    void redrawpic();
    // The undo picture takes the image.
    void takeundo();
    // The cells from `first` to `last` (inclusive, any order) of the canvas reduced into the
    // top-left corner of the cleared copy buffer; returns the area's size in canvas pixels.
    QSize copyCells(QPoint first, QPoint last);
    // The image replaced by a picture scaled to 32 x 32, then redrawn on the canvas.
    void setImageFromPicture(const QImage& picture);

private:
    QRgb mask_;
    QPoint sample_;
};

// The magnifier: the canvas square around the pointer (as the canvas shows it, marks and
// bands included) stretched over the whole magnifier surface.
void magnify(Surface& magnifier, const Surface& canvas, QPointF units, int magsize);

}  // namespace fern::editor
