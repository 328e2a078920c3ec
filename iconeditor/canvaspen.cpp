// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvaspen.h"

#include <algorithm>
#include <cmath>

namespace fern::editor {

namespace {
constexpr double kTie = 1e-9;  // a pixel centre exactly on the pen's edge belongs to it

double distanceToSegment(double x, double y, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // t is the point's projection along the segment as a fraction of its length, clamped to the
    // ends. A zero-length segment uses t = 0, so the distance is to a. For a=(0,0), b=(4,0) and
    // point (6,3), t=1.5 clamps to 1 and the distance is hypot(2,3), about 3.61.
    double t = len2 > 0 ? ((x - a.x()) * dx + (y - a.y()) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x() + t * dx), y - (a.y() + t * dy));
}

QRectF boxOf(const Shape& s) { return QRectF(s.a, s.b).normalized(); }

bool inRect(double x, double y, const QRectF& r, double grow)
{
    // grow widens the rectangle on every side; a negative grow shrinks it. kTie adds the tie
    // tolerance in both cases.
    return x >= r.left() - grow - kTie && x <= r.right() + grow + kTie && y >= r.top() - grow - kTie
           && y <= r.bottom() + grow + kTie;
}
}  // namespace

bool Shape::covers(double x, double y) const
{
    const double half = pen / 2;
    switch (kind) {
    case Kind::Line: return distanceToSegment(x, y, a, b) <= half + kTie;
    case Kind::BoxOutline: {
        // A point is on the outline when it lies in the box grown by half a pen but not inside the
        // box shrunk by half a pen. A box no wider or taller than the pen has no hole. The extra
        // 2*kTie gives a centre exactly on the inner edge to the outline.
        const QRectF r = boxOf(*this);
        // The pen runs along the box's edges, centred on them.
        return inRect(x, y, r, half) && !(r.width() > pen && r.height() > pen && inRect(x, y, r, -half - 2 * kTie));
    }
    case Kind::BoxFilled: return inRect(x, y, boxOf(*this), half);
    // A ring one pen wide, centred on the radius.
    case Kind::CircleOutline: return std::abs(std::hypot(x - a.x(), y - a.y()) - radius) <= half + kTie;
    // The filled disc reaches half a pen beyond the radius, so its outline is included.
    case Kind::CircleFilled: return std::hypot(x - a.x(), y - a.y()) <= radius + half + kTie;
    }
    return false;
}

bool Shape::insideOnly(double x, double y) const
{
    const double half = pen / 2;
    switch (kind) {
    // The inside leaves out the half-pen band along the edges. The tie margin sends a centre
    // exactly on that edge to the outline.
    case Kind::BoxFilled: return covers(x, y) && inRect(x, y, boxOf(*this), -half - 2 * kTie);
    // The strict < together with kTie likewise gives centres exactly on the edge to the outline.
    case Kind::CircleFilled: return std::hypot(x - a.x(), y - a.y()) < radius - half - kTie;
    default: return false;
    }
}

QRect Shape::bounds() const
{
    // One pixel of margin is added beyond half a pen, then the result is rounded outward. A box
    // (2,2)-(5,5) with pen 2 reaches 2 and gives (0,0)-(7,7).
    double reach = pen / 2 + 1;
    QRectF r;
    if (kind == Kind::CircleOutline || kind == Kind::CircleFilled)
        r = QRectF(a.x() - radius, a.y() - radius, 2 * radius, 2 * radius);
    else
        r = boxOf(*this);
    r.adjust(-reach, -reach, reach, reach);
    return QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                 QPoint(int(std::ceil(r.right())), int(std::ceil(r.bottom()))));
}

namespace {
// Grows [lo, hi] to include [a, b]. Starting from lo=1e18 and hi=-1e18, the interval is empty
// until the first call.
void widen(double& lo, double& hi, double a, double b)
{
    lo = std::min(lo, a);
    hi = std::max(hi, b);
}
}  // namespace

int Shape::spans(double y, double out[4]) const
{
    const double half = pen / 2;
    switch (kind) {
    case Kind::Line: {
        // The capsule is convex, so its row is one interval: the union of the two end discs
        // and the band between them.
        double lo = 1e18, hi = -1e18;
        // Each end disc adds its chord on this row, of half-width sqrt(half^2 - dy^2).
        for (QPointF e : {a, b}) {
            const double dy = y - e.y();
            if (std::abs(dy) <= half) {
                const double w = std::sqrt(half * half - dy * dy);
                widen(lo, hi, e.x() - w, e.x() + w);
            }
        }
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double len = std::hypot(dx, dy);
        // The band's limits are solved along rows only when the segment is not horizontal. A
        // horizontal segment is handled below: its band is the segment's x range when the row lies
        // within half a pen.
        if (len > 0 && std::abs(dy) > 1e-12) {
            // Along the row, x at which the projection parameter t is 0 and 1, and the
            // perpendicular distance is -half and +half: each is linear in x.
            const double ry = y - a.y();
            double xlo = -1e18, xhi = 1e18;
            auto clampLinear = [&](double slope, double intercept, double minV, double maxV) {
                // minV <= slope * x + intercept <= maxV
                if (std::abs(slope) < 1e-15) {
                    if (intercept < minV || intercept > maxV)
                        xlo = 1e18;
                    return;
                }
                // Solving for x. A negative slope reverses the bounds, hence the swap.
                double x1 = (minV - intercept) / slope, x2 = (maxV - intercept) / slope;
                if (x1 > x2)
                    std::swap(x1, x2);
                xlo = std::max(xlo, x1);
                xhi = std::min(xhi, x2);
            };
            // t(x) = ((x - ax) dx + ry dy) / len^2
            clampLinear(dx / (len * len), (-a.x() * dx + ry * dy) / (len * len), 0.0, 1.0);
            // perp(x) = ((x - ax) dy - ry dx) / len
            clampLinear(dy / len, (-a.x() * dy - ry * dx) / len, -half, half);
            // The band is where both limits hold, t in [0, 1] and |perp| <= half. It is empty when
            // xlo > xhi.
            if (xlo <= xhi)
                widen(lo, hi, xlo, xhi);
        } else if (len > 0 && std::abs(y - a.y()) <= half) {
            widen(lo, hi, std::min(a.x(), b.x()), std::max(a.x(), b.x()));
        }
        // lo > hi means neither disc nor the band reaches this row.
        if (lo > hi)
            return 0;
        out[0] = lo;
        out[1] = hi;
        return 1;
    }
    case Kind::BoxOutline:
    case Kind::BoxFilled: {
        const QRectF r = QRectF(a, b).normalized();
        // The pixel of slack only widens what is tested, because covers decides each pixel.
        if (y < r.top() - half - 1 || y > r.bottom() + half + 1)
            return 0;
        // Filled boxes, thin boxes and rows near the top or bottom need the whole width. Other
        // rows of an outline need only the two side strips: for x 0..10 with pen 2, these are [-1,
        // 1] and [9, 11].
        const bool fullRow = kind == Kind::BoxFilled || r.width() <= pen || r.height() <= pen
                             || y <= r.top() + half + 1 || y >= r.bottom() - half - 1;
        if (fullRow) {
            out[0] = r.left() - half;
            out[1] = r.right() + half;
            return 1;
        }
        out[0] = r.left() - half;
        out[1] = r.left() + half;
        out[2] = r.right() - half;
        out[3] = r.right() + half;
        return 2;
    }
    case Kind::CircleOutline:
    case Kind::CircleFilled: {
        const double dy = y - a.y();
        // outer and inner keep a pixel of slack beyond the pen. A row crossing the hole of an
        // outline circle gives two intervals; any other row gives one chord.
        const double outer = radius + half + 1;
        if (std::abs(dy) > outer)
            return 0;
        const double wo = std::sqrt(outer * outer - dy * dy);
        const double inner = radius - half - 1;
        if (kind == Kind::CircleOutline && inner > 0 && std::abs(dy) < inner) {
            const double wi = std::sqrt(inner * inner - dy * dy);
            out[0] = a.x() - wo;
            out[1] = a.x() - wi;
            out[2] = a.x() + wi;
            out[3] = a.x() + wo;
            return 2;
        }
        out[0] = a.x() - wo;
        out[1] = a.x() + wo;
        return 1;
    }
    }
    return 0;
}

Shape lineShape(QPointF a, QPointF b, double pen) { return Shape{Shape::Kind::Line, a, b, 0, pen}; }
// A dot is a zero-length line. distanceToSegment measures it from a, so it covers a disc of
// diameter pen.
Shape dotShape(QPointF at, double pen) { return lineShape(at, at, pen); }
Shape boxShape(QPointF a, QPointF b, double pen, bool filled)
{
    return Shape{filled ? Shape::Kind::BoxFilled : Shape::Kind::BoxOutline, a, b, 0, pen};
}
Shape circleShape(QPointF centre, double radius, double pen, bool filled)
{
    // Both ends are set to the centre, and a negative radius is taken as its absolute value.
    return Shape{filled ? Shape::Kind::CircleFilled : Shape::Kind::CircleOutline, centre, centre, std::abs(radius), pen};
}

namespace {
template <typename Visit>
void eachPixel(const Surface& surface, const Shape& shape, Visit visit)
{
    // Bounds are clipped to the surface, so pixels outside it are never visited.
    const QRect r = shape.bounds().intersected(QRect(0, 0, surface.width(), surface.height()));
    double sp[4];
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // Spans are taken at the height of the row's pixel centres.
        const int n = shape.spans(y + 0.5, sp);
        int done = r.left() - 1;  // spans may meet; each pixel is visited once
        for (int k = 0; k < n; ++k) {
            // Each interval is widened a pixel on each side and rounded outward, so no covered
            // centre is missed. Starting after done keeps overlapping intervals from visiting a
            // pixel twice, which matters in invert mode.
            const int x0 = std::max({r.left(), done + 1, int(std::floor(sp[2 * k])) - 1});
            const int x1 = std::min(r.right(), int(std::ceil(sp[2 * k + 1])) + 1);
            for (int x = x0; x <= x1; ++x)
                visit(x, y, x + 0.5, y + 0.5);
            done = std::max(done, x1);
        }
    }
}
}  // namespace

void drawShape(Surface& surface, const Shape& shape)
{
    // Only pixels whose centres the shape covers are plotted, in the surface's current mode.
    eachPixel(surface, shape, [&](int x, int y, double cx, double cy) {
        if (shape.covers(cx, cy))
            surface.setPixel(x, y);
    });
}

void drawShapeTwoColours(Surface& surface, const Shape& shape, QRgb outline, QRgb inside)
{
    eachPixel(surface, shape, [&](int x, int y, double cx, double cy) {
        if (!shape.covers(cx, cy))
            return;
        // Non-filled kinds always take outline, since insideOnly is false for them.
        surface.setPixel(x, y, shape.insideOnly(cx, cy) ? inside : outline);
    });
}

}  // namespace fern::editor
