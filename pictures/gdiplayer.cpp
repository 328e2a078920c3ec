// SPDX-License-Identifier: GPL-3.0-or-later
#include "gdiplayer.h"

#include "codepages.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace fern {

namespace {
// Only red, green and blue are taken, so the result is always opaque, whatever the high byte of
// the GDI colour holds.
QColor colour(QRgb c) { return QColor(qRed(c), qGreen(c), qBlue(c)); }

// Fixed map modes in device pixels per logical unit, at the player's 96 DPI reference.
double fixedScale(MapMode mode)
{
    // Example: in LoMetric one unit is 0.1 mm, or 96 / 254 ≈ 0.378 device pixels. Text and any
    // unknown mode give 1.
    switch (mode) {
    case MapMode::LoMetric: return 96.0 / 254.0;    // 0.1 mm
    case MapMode::HiMetric: return 96.0 / 2540.0;   // 0.01 mm
    case MapMode::LoEnglish: return 96.0 / 100.0;   // 0.01 in
    case MapMode::HiEnglish: return 96.0 / 1000.0;  // 0.001 in
    case MapMode::Twips: return 96.0 / 1440.0;
    default: return 1.0;
    }
}

Qt::BrushStyle hatchStyle(HatchStyle hatch)
{
    // Any hatch value not listed gives a solid brush.
    switch (hatch) {
    case HatchStyle::Horizontal: return Qt::HorPattern;
    case HatchStyle::Vertical: return Qt::VerPattern;
    case HatchStyle::FDiagonal: return Qt::BDiagPattern;  // HS_FDIAGONAL runs down to the right
    case HatchStyle::BDiagonal: return Qt::FDiagPattern;
    case HatchStyle::Cross: return Qt::CrossPattern;
    case HatchStyle::DiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}
// A solid brush uses only its colour; the hatch and pattern are placeholders.
GdiBrush solidBrush(QRgb c) { return GdiBrush{BrushStyle::Solid, c, HatchStyle::Horizontal, {}}; }
}  // namespace

GdiPlayer::GdiPlayer(QPainter& painter, const QTransform& deviceToTarget, PlayBudget* budget)
    : painter_(painter), deviceToTarget_(deviceToTarget), budget_(budget ? *budget : own_)
{
    // This save is paired with the restore in the destructor, so the hints, clip and transform
    // changed while playing are undone afterwards.
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    // The part of the painter's coordinates its device shows, and device rows per unit there.
    if (const QPaintDevice* device = painter_.device()) {
        const QTransform inverse = painter_.transform().inverted();
        // visible_ is the device's rectangle in painter coordinates. rowsPerUnit_ is device rows
        // per painter unit: a 600-row device that shows 300 units has 2.
        visible_ = inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
        rowsPerUnit_ = visible_.height() > 0 ? device->height() / visible_.height() : 1.0;
    }
    if (painter_.hasClipping()) {
        // The caller's clip is captured once, and every clip the metafile sets later is
        // intersected with it in applyClip.
        targetClipBase_ = painter_.clipPath();
        targetClipRegion_ = painter_.clipRegion();
    }
    // The default font is 12 pixels of character height; text() reads a negative height as
    // character height.
    s_.font.face = QStringLiteral("Sans Serif");
    s_.font.height = -12;
}

GdiPlayer::~GdiPlayer() { painter_.restore(); }

// Builds the page transform from the window and viewport, then applies the world transform first.
// Example: Anisotropic mode, window extent 1000 x 1000, viewport extent 500 x -500, viewport
// origin (0, 500): sx is 0.5 and sy is -0.5, so the logical point (1000, 1000) lands at (500, 0).
QTransform GdiPlayer::logicalToDevice() const
{
    double sx = 1, sy = 1;
    if (s_.mapMode == MapMode::Isotropic || s_.mapMode == MapMode::Anisotropic) {
        sx = s_.windowExt.x() != 0 ? s_.viewportExt.x() / s_.windowExt.x() : 1;
        sy = s_.windowExt.y() != 0 ? s_.viewportExt.y() / s_.windowExt.y() : 1;
        if (s_.mapMode == MapMode::Isotropic) {  // the smaller scale for both, signs kept
            double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    } else if (s_.mapMode >= MapMode::LoMetric && s_.mapMode <= MapMode::Twips) {
        sx = fixedScale(s_.mapMode);
        sy = -sx;  // these modes count y upwards
    }
    // Maps windowOrg onto viewportOrg.
    QTransform page(sx, 0, 0, sy, s_.viewportOrg.x() - s_.windowOrg.x() * sx,
                    s_.viewportOrg.y() - s_.windowOrg.y() * sy);
    // Qt multiplies row vectors, so world * page applies the world transform before the page
    // transform.
    return s_.world * page;
}

int GdiPlayer::textCodePage() const { return codePageOfCharset(s_.font.charset); }

void GdiPlayer::setMapMode(MapMode mode)
{
    // A mode outside the known range is ignored and the previous mode stays.
    if (mode >= MapMode::Text && mode <= MapMode::Anisotropic)
        s_.mapMode = mode;
}
void GdiPlayer::setWindowOrg(double x, double y) { s_.windowOrg = {x, y}; }
void GdiPlayer::setWindowExt(double x, double y)
{
    // A zero extent is rejected and the previous one is kept, so the scale computed in
    // logicalToDevice never becomes zero.
    if (x != 0 && y != 0)
        s_.windowExt = {x, y};
}
void GdiPlayer::setViewportOrg(double x, double y) { s_.viewportOrg = {x, y}; }
void GdiPlayer::setViewportExt(double x, double y)
{
    if (x != 0 && y != 0)
        s_.viewportExt = {x, y};
}
void GdiPlayer::offsetWindowOrg(double dx, double dy) { s_.windowOrg += QPointF(dx, dy); }
void GdiPlayer::offsetViewportOrg(double dx, double dy) { s_.viewportOrg += QPointF(dx, dy); }
void GdiPlayer::scaleWindowExt(double xn, double xd, double yn, double yd)
{
    // A zero in any term ignores the whole call. Example: an extent of (1000, 800) scaled by 1/2
    // and 3/4 becomes (500, 600).
    if (xd != 0 && yd != 0 && xn != 0 && yn != 0)
        s_.windowExt = {s_.windowExt.x() * xn / xd, s_.windowExt.y() * yn / yd};
}
void GdiPlayer::scaleViewportExt(double xn, double xd, double yn, double yd)
{
    if (xd != 0 && yd != 0 && xn != 0 && yn != 0)
        s_.viewportExt = {s_.viewportExt.x() * xn / xd, s_.viewportExt.y() * yn / yd};
}
void GdiPlayer::setWorldTransform(const QTransform& t)
{
    // A transform that cannot be inverted is dropped, so the world transform stays invertible.
    if (t.isInvertible())
        s_.world = t;
}
void GdiPlayer::modifyWorldTransform(const QTransform& t, WorldTransformMode mode)
{
    switch (mode) {
    case WorldTransformMode::Identity: s_.world = QTransform(); break;
    case WorldTransformMode::LeftMultiply:
        // LeftMultiply puts t before the current world transform; RightMultiply puts it after. An
        // unknown mode changes nothing.
        if (t.isInvertible())
            s_.world = t * s_.world;
        break;
    case WorldTransformMode::RightMultiply:
        if (t.isInvertible())
            s_.world = s_.world * t;
        break;
    case WorldTransformMode::Set: setWorldTransform(t); break;
    default: break;
    }
}

void GdiPlayer::setObjectCapacity(int count)
{
    // A positive count is capped at kMaxObjects; zero or a negative count leaves the full
    // kMaxObjects.
    capacity_ = count > 0 ? std::min<uint32_t>(uint32_t(count), kMaxObjects) : kMaxObjects;
}

// A freed slot is reused before the table grows. The table grows only up to capacity_, and -1 is
// returned when there is no room left.
int GdiPlayer::addObject(GdiObject object)
{
    // Slots freed and then named by setObject are left behind on the heap: skip them.
    while (!freeSlots_.empty() && objects_[freeSlots_.top()])
        freeSlots_.pop();
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.top();
        freeSlots_.pop();
    } else if (objects_.size() < capacity_) {
        slot = uint32_t(objects_.size());
        objects_.emplace_back();
    } else {
        return -1;  // the table is full: GDI creates nothing, later selections find nothing
    }
    objects_[slot] = std::move(object);
    return int(slot);
}

// The slot is named by the record itself. The table grows to reach it, bounded by kMaxObjects
// rather than capacity_, and whatever was in the slot is replaced.
void GdiPlayer::setObject(uint32_t slot, GdiObject object)
{
    if (slot >= kMaxObjects)
        return;
    if (slot >= objects_.size())
        objects_.resize(slot + 1);
    objects_[slot] = std::move(object);
}

void GdiPlayer::selectObject(uint32_t slot)
{
    // An empty or out-of-range slot changes nothing, and a kind other than pen, brush or font
    // selects nothing. Selection copies the object into s_.
    if (slot >= objects_.size() || !objects_[slot])
        return;
    const GdiObject& o = *objects_[slot];
    if (auto* pen = std::get_if<GdiPen>(&o))
        s_.pen = *pen;
    else if (auto* brush = std::get_if<GdiBrush>(&o))
        s_.brush = *brush;
    else if (auto* font = std::get_if<GdiFont>(&o))
        s_.font = *font;
}

void GdiPlayer::selectStockObject(StockObject object)
{
    switch (object) {
    case StockObject::WhiteBrush: s_.brush = solidBrush(0xFFFFFF); break;
    case StockObject::LtGrayBrush: s_.brush = solidBrush(0xC0C0C0); break;
    case StockObject::GrayBrush: s_.brush = solidBrush(0x808080); break;
    case StockObject::DkGrayBrush: s_.brush = solidBrush(0x404040); break;
    case StockObject::BlackBrush: s_.brush = solidBrush(0x000000); break;
    case StockObject::NullBrush: s_.brush = GdiBrush{BrushStyle::Null, 0, HatchStyle::Horizontal, {}}; break;
    case StockObject::WhitePen: s_.pen = {PenStyle::Solid, 0, 0xFFFFFF}; break;
    case StockObject::BlackPen: s_.pen = {PenStyle::Solid, 0, 0x000000}; break;
    case StockObject::NullPen: s_.pen = {PenStyle::Null, 0, 0}; break;
    default:
        // A stock font resets every font attribute and then sets a face and 12 pixels. The two
        // fixed-pitch fonts get a monospace face; any other stock object changes nothing.
        if (object >= StockObject::OemFixedFont && object <= StockObject::DefaultGuiFont) {
            const bool fixed = object == StockObject::AnsiFixedFont || object == StockObject::SystemFixedFont;
            s_.font = GdiFont{};
            s_.font.face = fixed ? QStringLiteral("Monospace") : QStringLiteral("Sans Serif");
            s_.font.height = -12;
        }
        break;
    }
}

void GdiPlayer::deleteObject(uint32_t slot)
{
    if (slot < objects_.size() && objects_[slot]) {
        // The copy already selected into s_ stays in use after the delete, because selection
        // copies the object.
        objects_[slot].reset();
        freeSlots_.push(slot);
    }
}

void GdiPlayer::save()
{
    // Depth is capped at 1024 states. Saves beyond that are dropped, so a later restore finds an
    // earlier state.
    if (stack_.size() < 1024)
        stack_.push_back(s_);
}

void GdiPlayer::restore(int which)
{
    if (stack_.empty())
        return;
    // A negative value counts from the top and a positive value is 1-based. With three saved
    // states, -1 gives index 2 and 1 gives index 0. The stack is cut back to that index, which
    // removes the restored state and everything above it.
    int index = which < 0 ? int(stack_.size()) + which : which - 1;
    if (index < 0 || index >= int(stack_.size()))
        return;
    s_ = stack_[size_t(index)];
    stack_.resize(size_t(index));
    // The clip is part of the state, so the painter's clip must follow the restored state.
    applyClip();
}

void GdiPlayer::applyClip()
{
    const bool base = !targetClipBase_.isEmpty();
    switch (s_.clipKind) {
    case State::Clip::None:
        if (base)
            painter_.setClipPath(targetClipBase_);
        else
            painter_.setClipping(false);
        break;
    case State::Clip::Rects:
        // Intersected here, where two regions meet at the cost of their rectangles: the
        // painter's own intersection of a path clip with a region of several pieces lost the
        // pieces' holes.
        painter_.setClipRegion(base ? s_.clipRects.intersected(targetClipRegion_) : s_.clipRects);
        break;
    case State::Clip::Path:
        painter_.setClipPath(base ? s_.clipPath.intersected(targetClipBase_) : s_.clipPath);
        break;
    }
}

// A rectangle maps to a rectangle only under scaling and translation. With rotation or shear this
// returns nullopt, and the callers fall back to a polygon path.
std::optional<QRect> GdiPlayer::targetRect(const QRectF& logical) const
{
    const QTransform t = toTarget();
    if (t.type() > QTransform::TxScale)
        return std::nullopt;
    // Far outside any target, and far inside what a QRect holds.
    const QRectF r = t.mapRect(logical.normalized());
    // Each edge is clamped to ±2^24 and rounded, so 10.5 becomes 11.
    auto edge = [](double v) {
        constexpr double kFar = 1 << 24;
        return int(std::lround(std::clamp(v, -kFar, kFar)));
    };
    const int left = edge(r.left()), top = edge(r.top()), right = edge(r.right()), bottom = edge(r.bottom());
    return QRect(left, top, right - left, bottom - top);
}

// The four corners are mapped one by one, so the result stays correct under rotation and shear.
QPainterPath GdiPlayer::targetPolygon(const QRectF& logical) const
{
    QPainterPath p;
    p.addPolygon(toTarget().map(QPolygonF(logical.normalized())));
    p.closeSubpath();
    return p;
}

void GdiPlayer::limitClip()
{
    // A clip of a thousand pieces draws no differently to the eye than its outline; beyond
    // that, each piece would only slow every later drawing and clip record.
    constexpr int kMaxClipRects = 1024;
    constexpr int kMaxClipElements = 512;
    if (s_.clipKind == State::Clip::Rects && s_.clipRects.rectCount() > kMaxClipRects)
        s_.clipRects = QRegion(s_.clipRects.boundingRect());
    if (s_.clipKind == State::Clip::Path && s_.clipPath.elementCount() > kMaxClipElements) {
        const QRectF box = s_.clipPath.boundingRect();
        s_.clipPath = QPainterPath();
        s_.clipPath.addRect(box);
    }
}

// target is already in target coordinates. Once the clip becomes a path it stays a path until a
// reset or restore.
void GdiPlayer::intersectClipPath(const QPainterPath& target)
{
    switch (s_.clipKind) {
    case State::Clip::None: s_.clipPath = target; break;
    case State::Clip::Rects: {
        QPainterPath rects;
        rects.addRegion(s_.clipRects);
        s_.clipPath = rects.intersected(target);
        break;
    }
    case State::Clip::Path: s_.clipPath = s_.clipPath.intersected(target); break;
    }
    s_.clipKind = State::Clip::Path;
    limitClip();
}

void GdiPlayer::intersectClip(const QRectF& logical)
{
    // Integer rectangles are kept as a region only while the mapping allows it and the clip is not
    // yet a path; otherwise the path route is taken.
    if (const std::optional<QRect> r = targetRect(logical); r && s_.clipKind != State::Clip::Path) {
        s_.clipRects = s_.clipKind == State::Clip::None ? QRegion(*r) : s_.clipRects.intersected(*r);
        s_.clipKind = State::Clip::Rects;
        limitClip();
    } else {
        intersectClipPath(targetPolygon(logical));
    }
    applyClip();
}

void GdiPlayer::excludeClip(const QRectF& logical)
{
    constexpr int kFar = 1 << 24;
    const QRect everywhere(-kFar, -kFar, 2 * kFar, 2 * kFar);
    if (const std::optional<QRect> r = targetRect(logical); r && s_.clipKind != State::Clip::Path) {
        // With no clip yet, the exclusion starts from the ±2^24 square, which stands in for the
        // whole plane.
        s_.clipRects = (s_.clipKind == State::Clip::None ? QRegion(everywhere) : s_.clipRects).subtracted(*r);
        s_.clipKind = State::Clip::Rects;
        limitClip();
    } else {
        const QPainterPath p = targetPolygon(logical);
        QPainterPath base;
        if (s_.clipKind == State::Clip::None)
            base.addRect(QRectF(everywhere));
        else if (s_.clipKind == State::Clip::Rects)
            base.addRegion(s_.clipRects);
        else
            base = s_.clipPath;
        s_.clipPath = base.subtracted(p);
        s_.clipKind = State::Clip::Path;
        limitClip();
    }
    applyClip();
}

void GdiPlayer::resetClip()
{
    s_.clipKind = State::Clip::None;
    s_.clipRects = QRegion();
    s_.clipPath = QPainterPath();
    applyClip();
}

QRgb GdiPlayer::mixed(QRgb c) const
{
    // Only Black and White change the colour; every other mode draws as if it copied the pen.
    switch (s_.rop2) {
    case Rop2::Black: return 0x000000;
    case Rop2::White: return 0xFFFFFF;
    default: return c;
    }
}

QPen GdiPlayer::qpen() const
{
    if (s_.pen.style == PenStyle::Null || s_.rop2 == Rop2::Nop)
        return Qt::NoPen;
    const QRgb c = mixed(s_.pen.color);
    QTransform t = toTarget();
    // The width is scaled by the square root of the determinant. Scales of 2 and 0.5 give 1, so a
    // width of 3 stays 3 pixels.
    double scale = std::sqrt(std::abs(t.determinant()));
    double w = s_.pen.width * scale;
    QPen pen(colour(c));
    pen.setWidthF(w < 1.0 ? 0.0 : w);  // 0: one device pixel, as GDI's width 0
    pen.setCosmetic(w < 1.0);
    // Only the bits under kPenStyleMask choose the dashes; caps and joins are always round.
    switch (PenStyle(int(s_.pen.style) & kPenStyleMask)) {
    case PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
    case PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
    case PenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case PenStyle::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine);
    }
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush GdiPlayer::qbrush() const
{
    if (s_.brush.style == BrushStyle::Null || s_.rop2 == Rop2::Nop)
        return Qt::NoBrush;
    const QRgb c = mixed(s_.brush.color);
    if (s_.brush.style == BrushStyle::Hatched)
        return QBrush(colour(c), hatchStyle(s_.brush.hatch));
    // A pattern brush with no image falls back to a solid colour. The pattern's own pixels are not
    // changed by rop2.
    if ((s_.brush.style == BrushStyle::Pattern || s_.brush.style == BrushStyle::DibPattern) && !s_.brush.pattern.isNull())
        return QBrush(s_.brush.pattern);
    return QBrush(colour(c));
}

void GdiPlayer::drawShape(const QPainterPath& logical, bool fill, bool stroke)
{
    QPainterPath target = toTarget().map(logical);
    target.setFillRule(s_.polyFill == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    const QBrush b = fill ? qbrush() : QBrush();
    const QPen p = stroke ? qpen() : QPen(Qt::NoPen);
    if (b.style() == Qt::NoBrush && p.style() == Qt::NoPen)
        return;
    // A shape's cost to the rasterizer is the rows its edges cross. Smooth edges cost many
    // times more, and without bound where edges cross each other on every row: such a shape
    // is drawn with hard edges, as GDI draws every shape.
    const int64_t rows = rowsCrossed(target);
    // Smooth edges are allowed only while the rows crossed stay within kSmoothCrossingsPerRow
    // times the visible height.
    const bool smooth = rows <= kSmoothCrossingsPerRow * int64_t(visible_.height() + 1);
    // Example: 100 rows and 5 elements, drawn smooth with both fill and stroke, cost 105 ×
    // kSmoothCost × 2.
    const int64_t cost = (rows + target.elementCount()) * (smooth ? kSmoothCost : 1) *
                         ((b.style() != Qt::NoBrush) + (p.style() != Qt::NoPen));
    if (cost > budget_.work) {
        // The budget is emptied, so every later shape that costs anything is skipped as well.
        budget_.work = 0;
        return;
    }
    budget_.work -= cost;
    painter_.setRenderHint(QPainter::Antialiasing, smooth);
    if (b.style() != Qt::NoBrush) {
        if (s_.brush.style == BrushStyle::Hatched && s_.bkMode == BkMode::Opaque)
            painter_.fillPath(target, colour(s_.bkColor));
        painter_.fillPath(target, b);
    }
    if (p.style() != Qt::NoPen)
        painter_.strokePath(target, p);
    // Antialiasing goes back to on, the default set in the constructor.
    painter_.setRenderHint(QPainter::Antialiasing, true);
}

// target is in painter coordinates, the same as visible_.
int64_t GdiPlayer::rowsCrossed(const QPainterPath& target) const
{
    // Curves are counted by their control points, which enclose them.
    int64_t rows = 0;
    const double top = visible_.top(), bottom = visible_.bottom();
    for (int i = 1; i < target.elementCount(); ++i) {
        const QPainterPath::Element e = target.elementAt(i);
        if (e.isMoveTo())
            continue;
        const QPainterPath::Element from = target.elementAt(i - 1);
        // Each segment's vertical span is clipped to the visible rows. Example: a segment from y
        // 10 to 50, with 0 to 30 visible and 2 rows per unit, counts 40 rows.
        const double y0 = std::max(std::min(from.y, e.y), top), y1 = std::min(std::max(from.y, e.y), bottom);
        if (y1 > y0)
            rows += int64_t(std::ceil((y1 - y0) * rowsPerUnit_));
    }
    return rows;
}

void GdiPlayer::addToPathOrDraw(const QPainterPath& path, bool fill, bool stroke)
{
    // Inside a path bracket, shapes are gathered into path_ and nothing is drawn. The fill and
    // stroke flags apply only when a shape is drawn.
    if (inPath_) {
        path_.addPath(path);
        return;
    }
    drawShape(path, fill, stroke);
}

void GdiPlayer::moveTo(QPointF p)
{
    s_.current = p;
    if (inPath_)
        path_.moveTo(p);
}

void GdiPlayer::lineTo(QPointF p)
{
    if (inPath_) {
        // A path with no figure yet starts at the current position.
        if (path_.elementCount() == 0)
            path_.moveTo(s_.current);
        path_.lineTo(p);
    } else {
        QPainterPath path(s_.current);
        path.lineTo(p);
        drawShape(path, false, true);
    }
    s_.current = p;
}

void GdiPlayer::polyline(const QPolygonF& pts)
{
    // Fewer than two points draws nothing.
    if (pts.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(pts);
    addToPathOrDraw(path, false, true);
}

void GdiPlayer::polylineTo(const QPolygonF& pts)
{
    for (const QPointF& p : pts)
        lineTo(p);
}

void GdiPlayer::polygon(const QPolygonF& pts)
{
    if (pts.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(pts);
    path.closeSubpath();
    addToPathOrDraw(path, true, true);
}

void GdiPlayer::polyPolygon(const std::vector<QPolygonF>& polys)
{
    QPainterPath path;
    // Each polygon becomes its own closed figure; polyFill decides how overlaps fill when the
    // shape is drawn.
    for (const QPolygonF& p : polys) {
        if (p.size() < 2)
            continue;
        path.addPolygon(p);
        path.closeSubpath();
    }
    addToPathOrDraw(path, true, true);
}

// After the start point, points are taken three at a time and any leftover points are dropped.
// Seven points without fromCurrent make two curves, from pts[1..3] and pts[4..6].
void GdiPlayer::polyBezier(const QPolygonF& pts, bool fromCurrent)
{
    QPainterPath path;
    int i = 0;
    if (fromCurrent) {
        path.moveTo(s_.current);
    } else {
        if (pts.isEmpty())
            return;
        path.moveTo(pts[0]);
        i = 1;
    }
    for (; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    if (fromCurrent && !pts.isEmpty())
        s_.current = path.currentPosition();
    // In a path, a fromCurrent Bézier continues the open figure instead of starting a new one. A
    // moveTo is added only when path_ is empty.
    if (inPath_ && fromCurrent) {
        if (path_.elementCount() == 0)
            path_.moveTo(path.elementAt(0).x, path.elementAt(0).y);
        // Each cubicTo adds three elements, so k steps by three, starting after the first moveTo.
        for (int k = 1; k + 2 < path.elementCount(); k += 3)
            path_.cubicTo(path.elementAt(k), path.elementAt(k + 1), path.elementAt(k + 2));
        return;
    }
    addToPathOrDraw(path, false, true);
}

void GdiPlayer::rectangle(const QRectF& r)
{
    QPainterPath path;
    path.addRect(r.normalized());
    addToPathOrDraw(path, true, true);
}

void GdiPlayer::roundRect(const QRectF& r, double w, double h)
{
    QPainterPath path;
    // w and h are the diameters of the corner ellipses, halved here to radii.
    path.addRoundedRect(r.normalized(), std::abs(w) / 2, std::abs(h) / 2);
    addToPathOrDraw(path, true, true);
}

void GdiPlayer::ellipse(const QRectF& r)
{
    QPainterPath path;
    path.addEllipse(r.normalized());
    addToPathOrDraw(path, true, true);
}

void GdiPlayer::arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind)
{
    QRectF r = box.normalized();
    if (r.isEmpty())
        return;
    QPointF c = r.center();
    // Angles are counter-clockwise with y up; logical y runs down here.
    double a0 = std::atan2(-(start.y() - c.y()) / r.height(), (start.x() - c.x()) / r.width()) * 180 / M_PI;
    double a1 = std::atan2(-(end.y() - c.y()) / r.height(), (end.x() - c.x()) / r.width()) * 180 / M_PI;
    double sweep = a1 - a0;
    // The sweep runs counter-clockwise. Equal start and end angles give a full 360°.
    if (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(c);  // arcTo draws the first radius from here
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        if (kind == ArcKind::Chord)
            path.closeSubpath();
    }
    addToPathOrDraw(path, kind != ArcKind::Arc, true);
}

void GdiPlayer::setPixel(QPointF p, QRgb c)
{
    QPointF t = toTarget().map(p);
    // A single pixel ignores rop2 and the work budget.
    painter_.fillRect(QRectF(t, QSizeF(1, 1)), colour(c));
}

void GdiPlayer::text(QPointF p, const QString& str, const std::vector<double>& dx, const QRectF* rect, bool opaque,
                     bool clipped)
{
    if (str.isEmpty() && !(rect && opaque))
        return;
    const QTransform t = toTarget();
    painter_.save();
    // The opaque rectangle is filled even when the string is empty; this is the only case that
    // draws an empty string.
    if (rect && opaque) {
        QPainterPath r;
        r.addPolygon(t.map(QPolygonF(rect->normalized())));
        painter_.fillPath(r, colour(s_.bkColor));
    }
    if (rect && clipped) {
        QPainterPath r;
        r.addPolygon(t.map(QPolygonF(rect->normalized())));
        painter_.setClipPath(r, Qt::IntersectClip);
    }
    if (s_.textAlign & textalign::UpdateCp)
        p = s_.current;
    // The font's height is in logical units along y.
    double scaleY = std::sqrt(t.m21() * t.m21() + t.m22() * t.m22());
    double scaleX = std::sqrt(t.m11() * t.m11() + t.m12() * t.m12());
    // Example: a height of -12 at scaleY 2 gives 24 px, and +20 gives 20 × 2 × 0.8 = 32 px. A
    // height of 0 means 12 logical units; the size is capped at 4000 px.
    double px = std::abs(s_.font.height) * scaleY;
    if (s_.font.height > 0)
        px *= 0.8;  // a positive height is the cell height: the characters are smaller
    if (px < 1)
        px = s_.font.height == 0 ? 12 * scaleY : 1;
    QFont font(s_.font.face.isEmpty() ? QStringLiteral("Sans Serif") : s_.font.face);
    font.setPixelSize(std::max(1, int(std::lround(std::min(px, 4000.0)))));
    font.setWeight(s_.font.weight >= fontweight::SemiBold ? QFont::Bold : QFont::Normal);
    font.setItalic(s_.font.italic);
    font.setUnderline(s_.font.underline);
    font.setStrikeOut(s_.font.strikeOut);
    painter_.setFont(font);
    painter_.setPen(colour(s_.textColor));
    QFontMetricsF fm(font);

    QPointF origin = t.map(p);
    // Text runs along the logical x axis; y down in the target unless the mapping flips it.
    bool flippedY = t.m22() < 0;
    // Escapement is in tenths of a degree counter-clockwise. With y down, 900 becomes -90 in Qt,
    // running upwards; a flipped mapping reverses the sign.
    double angle = -s_.font.escapement / 10.0;
    if (flippedY)
        angle = -angle;
    painter_.translate(origin);
    painter_.rotate(angle);

    std::vector<double> advances;
    double total = 0;
    for (qsizetype i = 0; i < str.size(); ++i) {
        // dx is in logical units and is scaled to the target. Characters beyond dx take the font's
        // own advance.
        double a = i < qsizetype(dx.size()) ? dx[size_t(i)] * scaleX : fm.horizontalAdvance(str.at(i));
        advances.push_back(a);
        total += a;
    }
    if (dx.empty())
        total = fm.horizontalAdvance(str);
    double x0 = 0;
    const int h = s_.textAlign & textalign::HorizontalMask;
    if (h == textalign::Center)
        x0 = -total / 2;
    else if (h == textalign::Right)
        x0 = -total;
    // The text is placed in the rotated frame: top alignment puts the ascent below the origin,
    // baseline uses 0, and bottom lifts the text by the descent.
    double y0 = fm.ascent();  // at the top
    const int v = s_.textAlign & textalign::VerticalMask;
    if (v == textalign::Baseline)
        y0 = 0;
    else if (v == textalign::Bottom)
        y0 = -fm.descent();
    // The text background is filled only when the opaque rectangle has not already covered it.
    if (s_.bkMode == BkMode::Opaque && !str.isEmpty() && !(rect && opaque))
        painter_.fillRect(QRectF(x0, y0 - fm.ascent(), total, fm.height()), colour(s_.bkColor));
    if (dx.empty()) {
        painter_.drawText(QPointF(x0, y0), str);
    } else {
        double x = x0;
        for (qsizetype i = 0; i < str.size(); ++i) {
            painter_.drawText(QPointF(x, y0), QString(str.at(i)));
            x += advances[size_t(i)];
        }
    }
    painter_.restore();
    if (s_.textAlign & textalign::UpdateCp)
        s_.current = p + QPointF(total / std::max(scaleX, 1e-9), 0);
}

// Only when mayShrink is set may an oversize request shrink, by sqrt(budget / wanted) on each
// side. Example: a budget of 1,000,000 against 4000 x 4000 gives f = 0.25, or 1000 x 1000. What is
// deducted is the size actually granted.
bool GdiPlayer::spendPixels(QSize& size, bool mayShrink)
{
    const int64_t wanted = int64_t(size.width()) * size.height();
    if (wanted <= 0)
        return false;
    if (wanted > budget_.pixels) {
        if (!mayShrink)
            return false;
        const double f = std::sqrt(double(budget_.pixels) / double(wanted));
        size = QSize(int(size.width() * f), int(size.height() * f));
        if (size.isEmpty())
            return false;
    }
    budget_.pixels -= int64_t(size.width()) * size.height();
    return true;
}

void GdiPlayer::bitmap(QSize bitmapSize, const QRectF& dest, const QRectF& src, const BitmapDecoder& decode)
{
    if (s_.rop2 == Rop2::Nop || bitmapSize.isEmpty() || dest.width() == 0 || dest.height() == 0)
        return;
    const QRectF wanted = src.normalized();
    // src is rounded out to whole pixels and cut to the bitmap. part is the share of dest that
    // this region covers. Example: src (-10, 0, 110, 50) on a 100 x 50 bitmap with dest (0, 0,
    // 220, 100) gives fx = fy = 2, region (0, 0, 100, 50), and part starting at x 20, 200 wide.
    const QRect region = wanted.toAlignedRect() & QRect(QPoint(0, 0), bitmapSize);
    if (region.isEmpty() || wanted.width() <= 0 || wanted.height() <= 0)
        return;
    // The part of dest that region covers (a negative extent mirrors, as in GDI).
    const double fx = dest.width() / wanted.width(), fy = dest.height() / wanted.height();
    const QRectF part(dest.left() + (region.left() - wanted.left()) * fx, dest.top() + (region.top() - wanted.top()) * fy,
                      region.width() * fx, region.height() * fy);
    const QTransform toDevice = toTarget() * painter_.transform();
    const QRectF onDevice = toDevice.mapRect(part.normalized());
    const QRectF device(0, 0, painter_.device()->width(), painter_.device()->height());
    if (!onDevice.intersects(device))
        return;
    // The decoded size follows the device pixels covered but never exceeds the region, so no more
    // pixels are decoded than the source holds; it is at least 1.
    auto pixels = [](double extent, int most) { return std::clamp(int(std::ceil(std::min(extent, 1e9))), 1, most); };
    QSize size(pixels(onDevice.width(), region.width()), pixels(onDevice.height(), region.height()));
    if (!spendPixels(size, true))
        return;
    QImage img = decode(region, size);
    if (img.isNull())
        return;
    painter_.save();
    painter_.setTransform(toTarget(), true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A negative extent in part mirrors the image along that axis.
    painter_.drawImage(part.normalized(), part.width() < 0 || part.height() < 0
                                              ? img.mirrored(part.width() < 0, part.height() < 0)
                                              : img,
                       QRectF(img.rect()));
    painter_.restore();
}

QImage GdiPlayer::patternImage(QSize bitmapSize, const BitmapDecoder& decode)
{
    const QRectF device(0, 0, painter_.device()->width(), painter_.device()->height());
    const QRectF reach = painter_.transform().inverted().mapRect(device);
    // The pattern covers from the origin to the far corner of the visible area, capped at the
    // bitmap's size, and is decoded from the top-left corner.
    QSize size(std::clamp(int(std::ceil(std::min(reach.right(), 1e9))), 1, std::max(1, bitmapSize.width())),
               std::clamp(int(std::ceil(std::min(reach.bottom(), 1e9))), 1, std::max(1, bitmapSize.height())));
    // A pattern is never shrunk: if the budget cannot hold it whole, no pattern image is produced.
    if (bitmapSize.isEmpty() || !spendPixels(size, false))
        return {};
    return decode(QRect(QPoint(0, 0), size), size);
}

void GdiPlayer::beginPath()
{
    inPath_ = true;
    // Any path left from before is discarded.
    path_ = QPainterPath();
}
// The gathered path is kept so that a later fill, stroke or clip can use it.
void GdiPlayer::endPath() { inPath_ = false; }
void GdiPlayer::closeFigure()
{
    if (inPath_)
        path_.closeSubpath();
}
void GdiPlayer::fillPath()
{
    inPath_ = false;
    // Each of these ends the bracket, draws the path once and then discards it.
    drawShape(path_, true, false);
    path_ = QPainterPath();
}
void GdiPlayer::strokePath()
{
    inPath_ = false;
    drawShape(path_, false, true);
    path_ = QPainterPath();
}
void GdiPlayer::strokeAndFillPath()
{
    inPath_ = false;
    drawShape(path_, true, true);
    path_ = QPainterPath();
}
void GdiPlayer::selectClipPath()
{
    inPath_ = false;
    // path_ is in logical units and is mapped to target coordinates before it joins the clip.
    intersectClipPath(toTarget().map(path_));
    path_ = QPainterPath();
    applyClip();
}

}  // namespace fern
