#include "imagemodel.h"

#include "editorrules.h"
#include "rasterops.h"

#include <algorithm>

namespace fern::editor {

ImageModel::ImageModel(QRgb maskColour)
    : canvas(QSize(kCanvas, kCanvas)), image(QSize(kImageSize, kImageSize)), undo(QSize(kImageSize, kImageSize)),
      clip(QSize(kImageSize, kImageSize)), mask_(maskColour & 0xFFFFFF)
{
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

// Pixel (1, 1) of each cell stands for it. The pointer mark and anchor dots lie within 2.2
// pixels of a cell's centre, 3.5 pixels away, and a round pen one cell wide on the centre
// covers it. The boxes of Shift, Ctrl and Alt keep their rubber band on the canvas: a band
// from centre to centre covers pixels 3 to 7 of its first column and row, of which the box
// placed half a cell lower right leaves 3 to 6 inverted; pixel 1 is outside both, so no
// band reaches the image. The price: shapes placed on the cells' bottom-right corners land
// one cell right of and below the selected cells.
QPoint ImageModel::sampleInCell() { return QPoint(1, 1); }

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
