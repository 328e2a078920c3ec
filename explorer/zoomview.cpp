// SPDX-License-Identifier: GPL-3.0-or-later
#include "zoomview.h"

#include <algorithm>
#include <cmath>

namespace fern {

namespace {
// Zooms this close count as equal: a level reached by arithmetic is still that level.
constexpr double kSame = 1e-9;
}

const std::vector<double>& ZoomView::levels()
{
    // There are 21 levels, and the ends equal kMinZoom and kMaxZoom. The list is built once, on
    // the first call.
    static const std::vector<double> steps = {1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4,
                                              1.0 / 3,  1.0 / 2,  2.0 / 3,  1.0,      1.5,      2.0,      3.0,
                                              4.0,      6.0,      8.0,      12.0,     16.0,     24.0,     32.0};
    return steps;
}

double ZoomView::levelAbove(double zoom)
{
    // The relative tolerance keeps a zoom of 1.0000000001 stepping to 1.5 rather than to 1. A
    // fitted zoom of 0.7 goes to 1.
    for (double level : levels())
        if (level > zoom * (1 + kSame))
            return level;
    return levels().back();
}

double ZoomView::levelBelow(double zoom)
{
    const auto& all = levels();
    // Searching from the top down mirrors levelAbove, so a zoom of 0.7 goes to 2/3.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it < zoom * (1 - kSame))
            return *it;
    return all.front();
}

QString ZoomView::captionSuffix(double zoom)
{
    if (std::abs(zoom - 1.0) < kSame)
        return QString();
    const double percent = zoom * 100;
    // As few decimals as tell it from 100%.
    QString shown;
    // For example, 1.0004 gives 100.04: "100" and "100.0" still read as 100, so "100.04" is used.
    // A zoom still reading 100 after three decimals keeps "100.000".
    for (int decimals = 0; decimals <= 3; ++decimals) {
        shown = QString::number(percent, 'f', decimals);
        if (shown.toDouble() != 100.0)
            break;
    }
    return QStringLiteral(" (") + shown + QStringLiteral("%)");
}

void ZoomView::setContentSize(QSize size)
{
    // A negative size becomes 0. The zoom is refitted first, and then the offset is clamped,
    // because the scroll range depends on the zoom.
    content_ = size.expandedTo(QSize(0, 0));
    if (fitting_)
        zoom_ = fitZoom();
    clamp();
}

void ZoomView::setViewportSize(QSize size)
{
    viewport_ = size.expandedTo(QSize(0, 0));
    if (fitting_)
        zoom_ = fitZoom();
    clamp();
}

QSize ZoomView::scaledSize() const
{
    if (content_.isEmpty())
        return QSize(0, 0);
    // Rounding can reach 0, for example 3 pixels at 1/32 gives 0.09, so each side is raised to 1.
    return QSize(std::max(1, int(std::lround(content_.width() * zoom_))),
                 std::max(1, int(std::lround(content_.height() * zoom_))));
}

void ZoomView::zoomAt(double zoom, QPointF anchor)
{
    // The anchored point must be found under the old zoom and offset before they change. For
    // example, an anchor of (100, 50) at offset 0 and zoom 1 is content point (100, 50); at zoom 2
    // the offset becomes (100, 50), leaving that point under the anchor unless clamp limits it.
    const QPointF point = toContent(anchor);
    fitting_ = false;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    const QPointF corner = point * zoom_ - anchor;
    offset_ = QPoint(int(std::lround(corner.x())), int(std::lround(corner.y())));
    clamp();
}

void ZoomView::fitToWindow()
{
    fitting_ = true;
    zoom_ = fitZoom();
    offset_ = QPoint();
    clamp();
}

void ZoomView::reset()
{
    fitting_ = false;
    zoom_ = 1.0;
    offset_ = QPoint();
    clamp();
}

QPoint ZoomView::maxOffset() const
{
    const QSize scaled = scaledSize();
    // The offset is 0 on any axis where the zoomed picture is no larger than the window.
    return QPoint(std::max(0, scaled.width() - viewport_.width()), std::max(0, scaled.height() - viewport_.height()));
}

void ZoomView::scrollTo(QPoint offset)
{
    offset_ = offset;
    clamp();
}

QPointF ZoomView::toContent(QPointF windowPoint) const { return (windowPoint + QPointF(offset_)) / zoom_; }

QPointF ZoomView::toWindow(QPointF contentPoint) const { return contentPoint * zoom_ - QPointF(offset_); }

double ZoomView::fitZoom() const
{
    if (content_.isEmpty() || viewport_.isEmpty())
        return 1.0;
    // For example, 800 x 600 in a 400 x 400 window gives min(0.5, 0.667) = 0.5. An empty picture
    // or window gives 1.
    const double z = std::min(double(viewport_.width()) / content_.width(), double(viewport_.height()) / content_.height());
    return std::clamp(z, kMinZoom, kMaxZoom);
}

void ZoomView::clamp()
{
    const QPoint most = maxOffset();
    offset_ = QPoint(std::clamp(offset_.x(), 0, most.x()), std::clamp(offset_.y(), 0, most.y()));
}

}  // namespace fern
