// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The graphic viewer's drawing area: a picture, or a surface with icons drawn onto it, shown
// at a zoom and scrolled when larger than the window. Scroll bars, the wheel, the arrow keys
// and Home/End scroll; Ctrl+wheel, Ctrl++ (or Ctrl+=), Ctrl+- and Ctrl+0 zoom, and F fits the
// picture to the window. Shrunk pictures are smoothed, enlarged ones keep sharp pixels.
// Only the part on view is drawn: a 24-megapixel photograph costs what the window shows.

#include "backgroundscale.h"
#include "picture.h"
#include "renderedpicture.h"
#include "zoomview.h"

#include <QAbstractScrollArea>
#include <optional>

namespace fern {

class Surface;

class PictureCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    // surface: the drawing shown under the picture, owned by the caller and outliving this.
    PictureCanvas(const Surface* surface, QWidget* parent = nullptr);

    // A new picture, or none: back to actual size at the top-left corner, unless the user
    // chose to fit pictures to the window. pixelsPerInch gives its own size.
    void setPicture(std::optional<Picture> picture, double pixelsPerInch);
    // The same picture with better pixels (its full decode in place of a reduced one): the
    // zoom and the place on view stay.
    void replacePicture(Picture picture);
    const std::optional<Picture>& picture() const { return picture_; }
    // The surface was drawn on or resized.
    void surfaceChanged();

    const ZoomView& view() const { return view_; }
    // The zoom commands, about the window's centre.
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fitToWindow();

    QSize minimumSizeHint() const override { return QSize(0, 0); }
    QSize sizeHint() const override;

signals:
    void zoomChanged(double zoom);
    void clicked();
    void menuRequested(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void contentChanged();
    void viewChanged(double oldZoom);
    void syncScrollBars();
    void drawRaster(QPainter& p, const QRectF& target);
    const QImage& rasterImage();

    const Surface* surface_;
    std::optional<Picture> picture_;
    double pixelsPerInch_ = 96.0;
    ZoomView view_;
    bool syncing_ = false;
    int wheelZoomAngle_ = 0;  // a touchpad's small steps gathered into whole notches
    // The picture's pixels as drawn: an icon's with its mask applied.
    QImage raster_;
    bool rasterMade_ = false;
    // The picture smoothly reduced to the shown size, in device pixels.
    QImage reduced_;
    qint64 reducedFrom_ = 0;
    BackgroundScale scaler_;
    RenderedPicture rendered_;
};

}  // namespace fern
