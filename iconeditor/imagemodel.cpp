// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagemodel.h"

#include "editorrules.h"
#include "rasterops.h"

#include <algorithm>

namespace fern::editor {

ImageModel::ImageModel(QRgb maskColour)
    : canvas(QSize(kCanvas, kCanvas)), image(QSize(kImageSize, kImageSize)), undo(QSize(kImageSize, kImageSize)),
      clip(QSize(kImageSize, kImageSize)), mask_(maskColour & 0xFFFFFF)
{
    setPlacementOffset(0.5);
    // The drawing tools set the canvas's fill style as they draw; until the first filled or
    // hollow shape it is solid, so that the pattern operations have a pattern to paint.
    canvas.fillStyle = FillStyle::Solid;
    reset(maskColour);
}

void ImageModel::reset(QRgb maskColour)
{
    mask_ = maskColour & 0xFFFFFF;
    for (Surface* s : {&canvas, &image, &undo, &clip}) {
        s->backColor = mask_;
        s->clear();
    }
    picture = QImage();
}

// Which pixel stands for a cell decides where shapes thinner than a cell land, and it must
// miss whatever an action may leave behind on the canvas: the inverted pointer mark and the
// anchor dots (pixels 2 to 5 about a cell's centre) and the rubber bands the boxes keep, which
// cover pixels 3 to 6 of the anchor's column and row when the box is placed half a cell lower
// right. Shapes on the cells' centres: pixel (1, 1), which a round pen one cell wide on the
// centre covers. Shapes half a cell lower right, on the cells' bottom-right corners: pixel
// (7, 7), the corner itself, which a pen of any width on that corner covers, so that a dot, a
// line, a circle or a box outline lands on the very cells the pointer selected.
void ImageModel::setPlacementOffset(double units) { sample_ = units > 0 ? QPoint(7, 7) : QPoint(1, 1); }

void ImageModel::reduceCanvasIntoImage()
{
    const QPoint s = sampleInCell();
    StretchBlt(image, 0, 0, kImageSize, kImageSize, canvas, s.x(), s.y(), kCanvas, kCanvas, rop::SrcCopy);
}

void ImageModel::commitpic()
{
    reduceCanvasIntoImage();
    picture = image.image().copy();
    redrawpic();
}

void ImageModel::redrawpic()
{
    StretchBlt(canvas, 0, 0, kCanvas, kCanvas, image, 0, 0, kImageSize, kImageSize, rop::SrcCopy);
}

void ImageModel::takeundo() { undo.setImage(image.image()); }

QSize ImageModel::copyCells(QPoint first, QPoint last)
{
    clip.clear();
    const int c0 = std::min(first.x(), last.x()), c1 = std::max(first.x(), last.x());
    const int r0 = std::min(first.y(), last.y()), r1 = std::max(first.y(), last.y());
    const int w = c1 - c0 + 1, h = r1 - r0 + 1;
    const QPoint s = sampleInCell();
    StretchBlt(clip, 0, 0, w, h, canvas, kCell * c0 + s.x(), kCell * r0 + s.y(), kCell * w, kCell * h, rop::SrcCopy);
    return QSize(kCell * w, kCell * h);
}

void ImageModel::setImageFromPicture(const QImage& source)
{
    image.clear();
    if (!source.isNull()) {
        // Pixel by pixel: the picture's own pixels, whatever device pixel ratio it carries.
        const QImage from = source.convertToFormat(QImage::Format_RGB32);
        for (int j = 0; j < kImageSize; ++j) {
            const int sy = scaledSourcePixel(j, from.height(), kImageSize);
            for (int i = 0; i < kImageSize; ++i)
                image.setPixel(i, j, from.pixel(scaledSourcePixel(i, from.width(), kImageSize), sy) & 0xFFFFFF);
        }
    }
    redrawpic();
}

void magnify(Surface& magnifier, const Surface& canvas, QPointF units, int magsize)
{
    const QRect src = magnifierSource(units, magsize);
    magnifier.clear();
    magnifier.stretchFrom(canvas.image(), src.x(), src.y(), src.width(), src.height(), 0, 0, magnifier.width(),
                          magnifier.height(), rop::SrcCopy);
}

}  // namespace fern::editor
