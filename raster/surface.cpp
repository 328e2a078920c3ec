// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface.h"

#include "rasterops.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <vector>

namespace fern {

// The background is kept as 24 bits, and the size is forced to at least 1 x 1 so the image is
// never null.
Surface::Surface(QSize size, QRgb background) : backColor(background & 0xFFFFFF)
{
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    clear();
}

// The old image is painted at the origin over a background fill. Growing adds background at the
// right and bottom; shrinking crops from those edges.
void Surface::resize(QSize size)
{
    QImage next(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    next.fill(0xFF000000u | backColor);
    QPainter p(&next);
    p.drawImage(0, 0, image_);
    p.end();
    image_ = next;
}

void Surface::clear() { image_.fill(0xFF000000u | backColor); }

// Clearing first leaves the background wherever img does not reach. img is drawn at the origin
// unscaled, so any excess is clipped.
void Surface::setImage(const QImage& img)
{
    clear();
    QPainter p(&image_);
    p.drawImage(0, 0, img.convertToFormat(QImage::Format_RGB32));
}

std::optional<QRgb> Surface::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return std::nullopt;
    return image_.pixel(x, y) & 0xFFFFFF;
}

// Every drawing call ends here. Points outside the surface are silently dropped. In invert mode
// the colour is ignored and the low 24 bits are flipped, so 0x00FF00 becomes 0xFF00FF; alpha stays
// 0xFF.
void Surface::plot(int x, int y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    if (drawMode == DrawMode::Invert)
        line[x] = 0xFF000000u | (~line[x] & 0xFFFFFF);
    else
        line[x] = 0xFF000000u | (colour & 0xFFFFFF);
}

void Surface::setPixel(int x, int y) { plot(x, y, foreColor); }
void Surface::setPixel(int x, int y, QRgb colour) { plot(x, y, colour); }

// Shapes are first rasterised into a coverage image so that each pixel is touched once:
// an inverting pen flips a pixel once, however the shape overlaps itself.
void Surface::apply(const QImage& coverage, QRgb colour)
{
    for (int y = 0; y < coverage.height(); ++y) {
        const auto* c = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        for (int x = 0; x < coverage.width(); ++x) {
            // Coverage is painted without antialiasing, so a pixel is either fully covered or not.
            // The threshold of 128 just separates the two.
            if (qAlpha(c[x]) >= 128)
                plot(x, y, colour);
        }
    }
}

namespace {
QImage blankCoverage(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Integer Bresenham. With dy negative, e2 ≥ dy steps x and e2 ≤ dx steps y, and a diagonal step
// does both. From (0,0) to (3,1) without the end it puts (0,0), (1,0), (2,1).
void bresenham(QPoint a, QPoint b, bool includeEnd, const std::function<void(int, int)>& put)
{
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int e = dx + dy;
    while (true) {
        bool atEnd = x == b.x() && y == b.y();
        if (atEnd) {
            if (includeEnd)
                put(x, y);
            return;
        }
        put(x, y);
        int e2 = 2 * e;
        if (e2 >= dy) {
            e += dy;
            x += sx;
        }
        if (e2 <= dx) {
            e += dx;
            y += sy;
        }
    }
}
}  // namespace

void Surface::line(QPoint a, QPoint b, bool includeEnd)
{
    QImage cov = blankCoverage(image_.size());
    // Pens of width 1 or less use Bresenham for exact one-pixel lines. Wider pens are stroked by
    // QPainter, offset half a pixel so the pen is centred on pixel centres. A zero-length line
    // still leaves a dot.
    if (penWidth <= 1) {
        auto* img = &cov;
        bresenham(a, b, includeEnd, [img](int x, int y) {
            if (x >= 0 && y >= 0 && x < img->width() && y < img->height())
                img->setPixel(x, y, 0xFFFFFFFFu);
        });
    } else {
        QPainter p(&cov);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::white, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (a == b)
            p.drawPoint(a);
        else
            p.drawLine(QPointF(a) + QPointF(0.5, 0.5), QPointF(b) + QPointF(0.5, 0.5));
    }
    apply(cov, foreColor);
}

void Surface::box(QPoint a, QPoint b, bool filled)
{
    // normalized() lets the corners come in any order. QRect(a, b) includes both corners.
    QRect r = QRect(a, b).normalized();
    if (filled) {
        QImage cov = blankCoverage(image_.size());
        QPainter(&cov).fillRect(r, Qt::white);
        apply(cov, foreColor);
        return;
    }
    // The inside is filled only when at least one pixel lies within the outline. It is filled
    // before the outline, so the outline is drawn over it.
    if (fillStyle == FillStyle::Solid && r.width() > 2 && r.height() > 2) {
        QImage inside = blankCoverage(image_.size());
        QPainter(&inside).fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
        apply(inside, fillColor);
    }
    QImage cov = blankCoverage(image_.size());
    {
        QPainter p(&cov);
        int w = std::max(1, penWidth);
        // The outline lies inside the box's corners, growing inwards with the pen.
        for (int i = 0; i < w; ++i) {
            QRect ring = r.adjusted(i, i, -i, -i);
            if (ring.width() <= 0 || ring.height() <= 0)
                break;
            p.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), Qt::white);
            p.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), Qt::white);
            p.fillRect(QRect(ring.left(), ring.top(), 1, ring.height()), Qt::white);
            p.fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), Qt::white);
        }
    }
    apply(cov, foreColor);
}

void Surface::circle(QPoint centre, int radius)
{
    radius = std::abs(radius);
    // The ellipse's bounds are shifted half a pixel onto pixel centres, with a diameter of
    // 2·radius.
    QRectF bounds(centre.x() - radius + 0.5, centre.y() - radius + 0.5, 2.0 * radius, 2.0 * radius);
    if (fillStyle == FillStyle::Solid) {
        QImage inside = blankCoverage(image_.size());
        QPainter p(&inside);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(bounds);
        p.end();
        apply(inside, fillColor);
    }
    QImage cov = blankCoverage(image_.size());
    QPainter p(&cov);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A pen of 1 or less becomes width 0, QPainter's cosmetic one-pixel pen.
    p.setPen(QPen(Qt::white, std::max(1, penWidth) > 1 ? penWidth : 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A zero radius would give an empty ellipse, so a single point is drawn instead.
    if (radius == 0)
        p.drawPoint(centre);
    else
        p.drawEllipse(bounds);
    p.end();
    apply(cov, foreColor);
}

bool Surface::floodFillSurface(QPoint start, QRgb c)
{
    c &= 0xFFFFFF;
    auto at = pixel(start.x(), start.y());
    if (!at || *at != c)
        return false;
    const QRgb fill = 0xFF000000u | (fillColor & 0xFFFFFF);
    // Besides saving work, this return is needed: if the fill colour equalled c, filled pixels
    // would still match and be pushed again without end.
    if ((fill & 0xFFFFFF) == c)
        return true;  // nothing would change
    const int w = width(), h = height();
    // Scanline fill with an explicit stack: no recursion, each pixel visited a bounded
    // number of times.
    std::vector<QPoint> stack{start};
    auto matches = [&](int x, int y) {
        return (reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x] & 0xFFFFFF) == c;
    };
    while (!stack.empty()) {
        QPoint p = stack.back();
        stack.pop_back();
        int y = p.y();
        // A seed may already have been filled by a span popped after it was pushed.
        if (!matches(p.x(), y))
            continue;
        int left = p.x(), right = p.x();
        while (left > 0 && matches(left - 1, y))
            --left;
        while (right + 1 < w && matches(right + 1, y))
            ++right;
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = left; x <= right; ++x)
            line[x] = fill;
        // Only one seed is pushed per run of matching pixels in the rows above and below. A row
        // matching at x 2..4 and at 7 pushes only (2, ny) and (7, ny).
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                bool m = matches(x, ny);
                if (m && !inRun)
                    stack.emplace_back(x, ny);
                inRun = m;
            }
        }
    }
    return true;
}

void Surface::stretchFrom(const QImage& srcImage, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                          uint32_t ropCode)
{
    // Any zero extent or an empty source makes the call do nothing. RGB32 and ARGB32 sources are
    // used as they are, since both are read as QRgb scanlines.
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0 || srcImage.isNull())
        return;
    const QImage src = srcImage.format() == QImage::Format_RGB32 || srcImage.format() == QImage::Format_ARGB32
                           ? srcImage
                           : srcImage.convertToFormat(QImage::Format_RGB32);
    // The loops run over absolute lengths, and each extent's sign picks the direction of stepping.
    const int aw = std::abs(dw), ah = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
    const QRgb pattern = fillColor & 0xFFFFFF;
    for (int j = 0; j < ah; ++j) {
        int ty = dh > 0 ? dy + j : dy - j;
        if (ty < 0 || ty >= height())
            continue;
        // The index is computed in 64 bits so the product cannot overflow. With ah = 4 and ash =
        // 2, rows j = 0..3 read source rows 0, 0, 1, 1.
        int sj = int(int64_t(j) * ash / ah);
        int srow = sh > 0 ? sy + sj : sy - sj;
        bool srcRowInside = srow >= 0 && srow < src.height();
        auto* dline = reinterpret_cast<QRgb*>(image_.scanLine(ty));
        const auto* sline = srcRowInside ? reinterpret_cast<const QRgb*>(src.constScanLine(srow)) : nullptr;
        for (int i = 0; i < aw; ++i) {
            int tx = dw > 0 ? dx + i : dx - i;
            if (tx < 0 || tx >= width())
                continue;
            int si = int(int64_t(i) * asw / aw);
            int scol = sw > 0 ? sx + si : sx - si;
            // Outside the source reads as black, as an empty device context would.
            QRgb s = (sline && scol >= 0 && scol < src.width()) ? (sline[scol] & 0xFFFFFF) : 0;
            // The raster operation sees only 24-bit source, destination and pattern values, and
            // its result is stored opaque.
            QRgb d = dline[tx] & 0xFFFFFF;
            dline[tx] = 0xFF000000u | applyRop(ropCode, s, d, pattern);
        }
    }
}

bool StretchBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh,
                uint32_t rop)
{
    // Returns true for any nonzero extents, even when nothing lands inside dst.
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return false;
    // Copy first: the source may be the destination itself.
    const QImage source = src.image().copy();
    dst.stretchFrom(source, sx, sy, sw, sh, x, y, w, h, rop);
    return true;
}

bool ExtFloodFill(Surface& surface, int x, int y, QRgb colour, int fillType)
{
    // Only the surface mode is carried out; FLOODFILLBORDER and any other type return false
    // without drawing.
    if (fillType != FLOODFILLSURFACE)
        return false;
    return surface.floodFillSurface(QPoint(x, y), colour);
}

void Sleep(int milliseconds)
{
    // Zero or negative durations return at once. Otherwise the calling thread is blocked.
    if (milliseconds > 0)
        QThread::msleep(ulong(milliseconds));
}

}  // namespace fern
