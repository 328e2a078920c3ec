// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SVG drawings, played through Qt SVG like a metafile: stretched over the target, with a
// size in HIMETRIC from the view box at 96 pixels per inch (CSS pixels are 1/96 inch).
//
// The bytes are checked before Qt SVG sees them, because an SVG file is a program in small:
// no reference may leave the file (Qt SVG would read an <image> from any local path, and the
// style sheet an <?xml-stylesheet?> instruction names, so no instruction is taken), entity
// declarations cannot expand beyond a small budget (the billion-laughs file), and the
// document's size, element count, nesting and view box stay within limits.

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace fern {

class SvgDrawing {
public:
    // nullptr when the bytes are not an SVG document, or one that breaks the rules above.
    static std::shared_ptr<const SvgDrawing> parse(const QByteArray& bytes);
    ~SvgDrawing();

    QSize himetric() const { return himetric_; }
    void play(QPainter& painter, const QRectF& target) const;

private:
    SvgDrawing() = default;
    std::unique_ptr<QSvgRenderer> renderer_;
    QSize himetric_;
};

}  // namespace fern
