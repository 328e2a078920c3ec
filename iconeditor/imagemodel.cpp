#include "imagemodel.h"

#include "editorrules.h"
#include "rasterops.h"

#include <algorithm>

namespace fern::editor {

ImageModel::ImageModel(QRgb maskColour)
    : canvas(QSize(kCanvas, kCanvas)), image(QSize(kImageSize, kImageSize)), undo(QSize(kImageSize, kImageSize)),
      clip(QSize(kImageSize, kImageSize)), mask_(maskColour & 0xFFFFFF)
{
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

// The marks the tools leave about a cell's centre (the inverted pointer mark, the anchor
// dots, a zero-sized rubber band) reach at most 2.2 pixels from it, and a round pen one cell
// wide covers every pixel of its cell within 4 pixels of the centre. Pixel (6, 6) of each
// cell, 3.5 pixels from the centre, is inside the wide pen and outside every mark, and it
// also lies under a wide pen placed on the cell's bottom-right corner, so a shape drawn half
// a cell right of and below the selected cells still lands on those very cells.
QPoint ImageModel::sampleInCell() { return QPoint(6, 6); }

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
        Surface from(source.size());
        from.setImage(source);
        StretchBlt(image, 0, 0, kImageSize, kImageSize, from, 0, 0, source.width(), source.height(), rop::SrcCopy);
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
