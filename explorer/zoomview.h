// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a picture shown at some zoom sits in a window that may be smaller than it: the zoom,
// the scroll offset, the levels the zoom steps through, and keeping the picture's point under
// the pointer in place while zooming. No widget: the graphic viewer feeds it the picture's
// and the window's sizes and draws what it says.

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <vector>

namespace fern {

class ZoomView {
public:
    static constexpr double kMinZoom = 1.0 / 32;
    static constexpr double kMaxZoom = 32.0;

    // The levels Zoom In and Zoom Out go through, ascending; 1 is one of them.
    static const std::vector<double>& levels();
    // The next level above (below) zoom; the end level itself at the end. A zoom between
    // two levels (a fitted one) goes to the nearer level in that direction.
    static double levelAbove(double zoom);
    static double levelBelow(double zoom);
    // What the caption adds for a zoom: nothing at actual size, " (200%)" otherwise; a zoom
    // near but not at 100% shows a decimal, so the caption never claims actual size wrongly.
    static QString captionSuffix(double zoom);

    // The picture's size at 100% and the window's, in logical pixels.
    void setContentSize(QSize size);
    void setViewportSize(QSize size);
    QSize contentSize() const { return content_; }
    QSize viewportSize() const { return viewport_; }

    double zoom() const { return zoom_; }
    // True while the zoom follows the window's size (fit to window).
    bool fitting() const { return fitting_; }
    // The picture's size at the current zoom, whole pixels, at least 1 x 1 for a picture.
    QSize scaledSize() const;

    // Zooms to zoom (clamped), keeping the picture's point under anchor (window
    // coordinates) where it is, as far as the scroll range allows. Ends fitting.
    void zoomAt(double zoom, QPointF anchor);
    void zoomIn(QPointF anchor) { zoomAt(levelAbove(zoom_), anchor); }
    void zoomOut(QPointF anchor) { zoomAt(levelBelow(zoom_), anchor); }
    // The largest zoom at which the whole picture fits the window; it follows the window
    // until another zoom is chosen.
    void fitToWindow();
    // Actual size at the top-left corner; fitting ends.
    void reset();

    // The window's top-left corner in the zoomed picture's pixels.
    QPoint offset() const { return offset_; }
    QPoint maxOffset() const;
    void scrollTo(QPoint offset);
    void scrollBy(QPoint delta) { scrollTo(offset_ + delta); }
    QPointF centre() const { return QPointF(viewport_.width() / 2.0, viewport_.height() / 2.0); }

    // A window point in the picture's own pixels (at 100%), and back.
    QPointF toContent(QPointF windowPoint) const;
    QPointF toWindow(QPointF contentPoint) const;

private:
    double fitZoom() const;
    void clamp();

    QSize content_;
    QSize viewport_;
    double zoom_ = 1.0;
    bool fitting_ = false;
    QPoint offset_;
};

}  // namespace fern
