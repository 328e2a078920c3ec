// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturecanvas.h"

#include "surface.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace fern {

namespace {
// Reducing up to this many pixels is quick enough to do while painting.
constexpr qint64 kReduceHere = 1 << 20;
// Pixels moved by one arrow key or scroll-bar step, and by each of a wheel notch's lines.
constexpr int kScrollStep = 20;
constexpr int kWheelNotch = 120;  // angle units of one wheel notch
constexpr int kLinesPerNotch = 3;
}  // namespace

PictureCanvas::PictureCanvas(const Surface* surface, QWidget* parent) : QAbstractScrollArea(parent), surface_(surface)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    contentChanged();
}

QSize PictureCanvas::sizeHint() const
{
    // The viewer's size is set from the picture's, never from a default of the scroll area.
    return QSize();
}

// The old zoom is read before contentChanged so that viewChanged can tell whether to emit
// zoomChanged. reset() is skipped in fit mode so that the fit choice survives a new picture.
void PictureCanvas::setPicture(std::optional<Picture> picture, double pixelsPerInch)
{
    picture_ = std::move(picture);
    pixelsPerInch_ = pixelsPerInch;
    const double oldZoom = view_.zoom();
    contentChanged();
    if (!view_.fitting())
        view_.reset();
    viewChanged(oldZoom);
}

// pixelsPerInch_ stays and the view is not reset, so zoom and offset carry over to the better
// pixels.
void PictureCanvas::replacePicture(Picture picture)
{
    picture_ = std::move(picture);
    const double oldZoom = view_.zoom();
    contentChanged();
    viewChanged(oldZoom);
}

void PictureCanvas::surfaceChanged()
{
    const double oldZoom = view_.zoom();
    contentChanged();
    viewChanged(oldZoom);
}

// Drops every cache built from the old content and cancels scaler_. reducedFrom_ 0 and a null
// reduced_ make drawRaster reduce again. The content size is the picture's at pixelsPerInch_, or
// the surface image's when there is no picture.
void PictureCanvas::contentChanged()
{
    raster_ = QImage();
    rasterMade_ = false;
    reduced_ = QImage();
    reducedFrom_ = 0;
    scaler_.cancel();
    rendered_.reset();
    const QSize own = picture_ ? picture_->pixelSize(pixelsPerInch_) : surface_->image().size();
    view_.setContentSize(own);
    view_.setViewportSize(viewport()->size());
}

// zoomChanged is emitted only when the zoom differs from oldZoom, so scrolls and resizes that keep
// it stay silent.
void PictureCanvas::viewChanged(double oldZoom)
{
    syncScrollBars();
    viewport()->update();
    if (view_.zoom() != oldZoom)
        emit zoomChanged(view_.zoom());
}

void PictureCanvas::zoomIn()
{
    const double old = view_.zoom();
    view_.zoomIn(view_.centre());
    viewChanged(old);
}

void PictureCanvas::zoomOut()
{
    const double old = view_.zoom();
    view_.zoomOut(view_.centre());
    viewChanged(old);
}

void PictureCanvas::actualSize()
{
    const double old = view_.zoom();
    view_.zoomAt(1.0, view_.centre());
    viewChanged(old);
}

void PictureCanvas::fitToWindow()
{
    const double old = view_.zoom();
    view_.fitToWindow();
    viewChanged(old);
}

// syncing_ stops scrollContentsBy, which setting the bar values can trigger, from writing them
// back into the view mid-update. Page steps are at least 1 for an empty viewport.
void PictureCanvas::syncScrollBars()
{
    syncing_ = true;
    const QPoint most = view_.maxOffset();
    const QSize page = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, most.x());
    h->setPageStep(std::max(1, page.width()));
    h->setSingleStep(kScrollStep);
    h->setValue(view_.offset().x());
    v->setRange(0, most.y());
    v->setPageStep(std::max(1, page.height()));
    v->setSingleStep(kScrollStep);
    v->setValue(view_.offset().y());
    syncing_ = false;
}

// The deltas are ignored: both bars' absolute values become the offset.
void PictureCanvas::scrollContentsBy(int, int)
{
    // The scroll bars moved (dragged, clicked): they are the offset's source now.
    if (syncing_)
        return;
    view_.scrollTo(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    viewport()->update();
}

void PictureCanvas::resizeEvent(QResizeEvent*)
{
    const double old = view_.zoom();
    view_.setViewportSize(viewport()->size());
    viewChanged(old);
}

// Ctrl+wheel gathers angle in wheelZoomAngle_ and steps one zoom level per whole 120 units,
// keeping the remainder. For example, 50, 50, 50 from a touchpad zoom in once on the third event
// with 30 left. The zoom is anchored at the cursor.
void PictureCanvas::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        wheelZoomAngle_ += angle.y();
        const int notches = wheelZoomAngle_ / kWheelNotch;
        wheelZoomAngle_ -= notches * kWheelNotch;
        if (notches != 0) {
            double zoom = view_.zoom();
            for (int i = 0; i < std::abs(notches); ++i)
                zoom = notches > 0 ? ZoomView::levelAbove(zoom) : ZoomView::levelBelow(zoom);
            const double old = view_.zoom();
            view_.zoomAt(zoom, event->position());
            viewChanged(old);
        }
        event->accept();
        return;
    }
    // Without pixel deltas a notch scrolls 120 × 3 × 20 / 120 = 60 pixels. The delta is negated
    // because wheel-up is positive and must lower the offset.
    QPoint delta = event->pixelDelta();
    if (delta.isNull())
        delta = angle * kLinesPerNotch * kScrollStep / kWheelNotch;
    // Shift turns an ordinary wheel sideways.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    const QPoint before = view_.offset();
    view_.scrollBy(-delta);
    if (view_.offset() == before) {
        // Nothing left to scroll here: the tool window may scroll the viewer itself.
        event->ignore();
        return;
    }
    viewChanged(view_.zoom());
    event->accept();
}

// The keypad modifier is removed so keypad +, - and 0 zoom as well. Other Ctrl keys go to the base
// class, and F works only without modifiers.
void PictureCanvas::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl++ is Ctrl+Shift+= on most layouts: Shift does not matter to the zoom keys.
    if (mods & Qt::ControlModifier) {
        if (key == Qt::Key_Plus || key == Qt::Key_Equal)
            zoomIn();
        else if (key == Qt::Key_Minus)
            zoomOut();
        else if (key == Qt::Key_0)
            actualSize();
        else
            QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_F && mods == Qt::NoModifier) {
        fitToWindow();
        return;
    }
    const QSize page = viewport()->size();
    QPoint offset = view_.offset();
    switch (key) {
    case Qt::Key_Left: offset.rx() -= kScrollStep; break;
    case Qt::Key_Right: offset.rx() += kScrollStep; break;
    case Qt::Key_Up: offset.ry() -= kScrollStep; break;
    case Qt::Key_Down: offset.ry() += kScrollStep; break;
    case Qt::Key_PageUp: offset.ry() -= page.height(); break;
    case Qt::Key_PageDown: offset.ry() += page.height(); break;
    // Home and End jump to the top-left and bottom-right corners in both directions.
    case Qt::Key_Home: offset = QPoint(0, 0); break;
    case Qt::Key_End: offset = view_.maxOffset(); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    view_.scrollTo(offset);
    viewChanged(view_.zoom());
}

// Taking focus on a click lets the keys then reach the canvas.
void PictureCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
    emit clicked();
}

void PictureCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    emit menuRequested(event->globalPos());
}

// Built at most once per content, since contentChanged clears rasterMade_. picture_ must be set,
// which paintEvent ensures before drawRaster. A null raster stays null, and drawRaster then draws
// nothing.
const QImage& PictureCanvas::rasterImage()
{
    if (!rasterMade_) {
        rasterMade_ = true;
        if (picture_->kind() == PictureKind::Bitmap) {
            raster_ = picture_->bitmap();
        } else {
            // An icon drawn once at its own pixels, its mask made transparent.
            const QSize size = picture_->icon().color.size();
            raster_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            if (!raster_.isNull()) {
                raster_.fill(Qt::transparent);
                QPainter p(&raster_);
                picture_->draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
            }
        }
    }
    return raster_;
}

// Shrinking applies when either device dimension is below the image's. A reduction is reused only
// when its size and source cacheKey both match. Up to 1 << 20 pixels, e.g. 1024 × 1024, it is made
// here. Larger images are drawn filtered while scaler_ works, and keep stores its result and
// repaints.
void PictureCanvas::drawRaster(QPainter& p, const QRectF& target)
{
    const QImage& image = rasterImage();
    if (image.isNull())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize device = (target.size() * dpr).toSize();
    if (device.width() < image.width() || device.height() < image.height()) {
        // Shrinking: averaged, never the every-nth-pixel look of a plain reduction.
        if (!reduced_.isNull() && reduced_.size() == device && reducedFrom_ == image.cacheKey()) {
            p.drawImage(target.topLeft(), reduced_);
            return;
        }
        // keep captures the key at request time, so a result is tagged with the image it came from
        // and the cache check rejects it for any other.
        const qint64 key = image.cacheKey();
        auto keep = [this, key, dpr](QImage scaled) {
            reduced_ = std::move(scaled);
            reduced_.setDevicePixelRatio(dpr);
            reducedFrom_ = key;
            viewport()->update();
        };
        if (qint64(image.width()) * image.height() <= kReduceHere) {
            keep(image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            p.drawImage(target.topLeft(), reduced_);
            return;
        }
        // A large one is reduced off this thread; meanwhile the part on view is filtered
        // on the fly, which costs only what the window shows.
        scaler_.request(image, device, keep);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, image);
        return;
    }
    // Enlarging: sharp pixels, unless these are a reduced decode standing in for the
    // picture's own pixels, which smoothing shows better.
    const QSize own = view_.contentSize();
    // Being more than one pixel short in either direction counts as a reduced decode; a one-pixel
    // difference does not.
    const bool standIn = image.width() + 1 < own.width() || image.height() + 1 < own.height();
    p.setRenderHint(QPainter::SmoothPixmapTransform, standIn);
    p.drawImage(target, image);
}

// The surface is drawn first, under the -offset translation and the zoom, smoothed only below
// 100%. The picture goes on top at the same corner: metafiles through rendered_, other kinds
// through drawRaster.
void PictureCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    const double zoom = view_.zoom();
    const QPointF corner(-view_.offset());
    {
        // Icons drawn onto the surface zoom with it.
        p.save();
        p.translate(corner);
        p.scale(zoom, zoom);
        p.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1);
        p.drawImage(QPointF(0, 0), surface_->image());
        p.restore();
    }
    if (!picture_)
        return;
    const QRectF target(corner, QSizeF(view_.scaledSize()));
    if (target.isEmpty())
        return;
    if (picture_->kind() == PictureKind::Metafile) {
        // Played for the window's area only, again when the view moves.
        p.drawImage(QPointF(0, 0), rendered_.image(*picture_, viewport()->size(), target, devicePixelRatioF()));
        return;
    }
    drawRaster(p, target);
}

}  // namespace fern
