// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawingexport.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace fern {

QSize drawingPixelSize(QSize himetric, int longSide)
{
    const double w = std::max(1.0, himetric.width() * 96.0 / 2540.0), h = std::max(1.0, himetric.height() * 96.0 / 2540.0);
    const double scale = longSide > 0 ? longSide / std::max(w, h) : 1.0;
    // Rounded, not cut, as pixel sizes are everywhere a HIMETRIC size turns back into pixels.
    return QSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

QImage drawingImage(const Picture& drawing, QSize size, PlayReport* report)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const QRectF target(QPointF(0, 0), QSizeF(size));
    if (drawing.metafile())
        drawing.metafile()->play(painter, target, nullptr, report);
    else
        drawing.draw(painter, target);
    painter.end();
    return out;
}

QByteArray metafileSvg(const Metafile& metafile, QSize size, PlayReport* report)
{
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    // Lengths in the document are the pixels of the view box.
    generator.setResolution(96);
    QPainter painter;
    if (!painter.begin(&generator))
        return {};
    metafile.play(painter, QRectF(QPointF(0, 0), QSizeF(size)), nullptr, report);
    painter.end();
    // The generator gives the document's size in millimetres, which readers turn back into
    // pixels at their own resolution (Qt SVG at 90 per inch): in pixels, it is the size asked
    // for in every reader.
    const qsizetype root = svg.indexOf("<svg");
    const qsizetype width = svg.indexOf(" width=\"", root), height = svg.indexOf(" height=\"", root);
    const qsizetype rootEnd = svg.indexOf('>', root);
    if (root >= 0 && width > root && height > width && height < rootEnd) {
        const qsizetype heightEnd = svg.indexOf('"', height + 9);
        svg.replace(width, heightEnd + 1 - width,
                    " width=\"" + QByteArray::number(size.width()) + "\" height=\"" + QByteArray::number(size.height()) +
                        '"');
    }
    return svg;
}

}  // namespace fern
