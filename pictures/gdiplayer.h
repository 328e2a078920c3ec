// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The GDI state machine both metafile decoders drive: map modes, window and viewport origin
// and extent (GDI's default extents of 1), world transform, the object table, pens, brushes
// with hatches, fonts with charset and rotation, text colour, alignment and spacing, save and
// restore, clipping, paths and the poly-fill mode. The decoders only parse records.

#include "gdiconstants.h"
#include "metarecords.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <functional>
#include <optional>
#include <queue>
#include <variant>
#include <vector>

namespace fern {

struct GdiPen {
    PenStyle style = PenStyle::Solid;  // with the flags above kPenStyleMask as written
    double width = 0;
    QRgb color = 0;
};
struct GdiBrush {
    BrushStyle style = BrushStyle::Solid;
    QRgb color = 0;
    HatchStyle hatch = HatchStyle::Horizontal;
    QImage pattern;
};
struct GdiFont {
    double height = 0;
    int escapement = 0;  // tenths of a degree
    int weight = fontweight::Normal;
    bool italic = false, underline = false, strikeOut = false;
    int charset = 0;
    QString face;
};
using GdiObject = std::variant<std::monostate, GdiPen, GdiBrush, GdiFont>;

// What playing may spend: the pixels of the bitmaps it decodes and the rasterizer's work (see
// GdiPlayer). One playing has its own; a document of many pictures shares one among them all,
// so that the work a file can ask for does not grow with the number of pictures it holds.
struct PlayBudget {
    static constexpr int64_t kPixels = int64_t(16) * 1024 * 1024;
    // Rows crossed by the edges of the shapes drawn, smooth edges counting several times: far
    // beyond any drawing a person made, spent in a second or two.
    static constexpr int64_t kWork = int64_t(32) * 1024 * 1024;
    int64_t pixels = kPixels;
    int64_t work = kWork;
};

class GdiPlayer {
public:
    static constexpr uint32_t kMaxObjects = 65536;

    // deviceToTarget maps the metafile's device space onto the painter's target. budget, when
    // given, is spent instead of the player's own and must outlive it.
    GdiPlayer(QPainter& painter, const QTransform& deviceToTarget, PlayBudget* budget = nullptr);
    ~GdiPlayer();

    // Mapping.
    void setMapMode(MapMode mode);
    void setWindowOrg(double x, double y);
    void setWindowExt(double x, double y);
    void setViewportOrg(double x, double y);
    void setViewportExt(double x, double y);
    void offsetWindowOrg(double dx, double dy);
    void offsetViewportOrg(double dx, double dy);
    void scaleWindowExt(double xn, double xd, double yn, double yd);
    void scaleViewportExt(double xn, double xd, double yn, double yd);
    void setWorldTransform(const QTransform& t);
    void modifyWorldTransform(const QTransform& t, WorldTransformMode mode);

    // Modes and colours.
    void setBkMode(BkMode mode) { s_.bkMode = mode; }
    void setBkColor(QRgb c) { s_.bkColor = c; }
    void setTextColor(QRgb c) { s_.textColor = c; }
    void setTextAlign(int align) { s_.textAlign = align; }
    void setPolyFillMode(PolyFillMode mode) { s_.polyFill = mode; }
    // The code page of the selected font's charset, for 8-bit text records.
    int textCodePage() const;
    void setRop2(Rop2 rop) { s_.rop2 = rop; }

    // Objects. WMF takes the lowest free slot of a table of the header's size; EMF names the
    // slot. A slot holding std::monostate is taken (palettes, regions), not free.
    void setObjectCapacity(int count);
    int addObject(GdiObject object);
    void setObject(uint32_t slot, GdiObject object);
    void selectObject(uint32_t slot);
    void selectStockObject(StockObject object);
    void deleteObject(uint32_t slot);

    void save();
    void restore(int which);

    void intersectClip(const QRectF& logical);
    void excludeClip(const QRectF& logical);
    void resetClip();

    // Drawing, all in logical units.
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF& pts);
    void polylineTo(const QPolygonF& pts);
    void polygon(const QPolygonF& pts);
    void polyPolygon(const std::vector<QPolygonF>& polys);
    void polyBezier(const QPolygonF& pts, bool fromCurrent);
    void rectangle(const QRectF& r);
    void roundRect(const QRectF& r, double w, double h);
    void ellipse(const QRectF& r);
    enum class ArcKind { Arc, Chord, Pie };
    void arc(const QRectF& r, QPointF start, QPointF end, ArcKind kind);
    void setPixel(QPointF p, QRgb c);
    // Text at p (ignored when the alignment says "update current position"), optional
    // spacing array of advances in logical units, optional clip/opaque rectangle.
    void text(QPointF p, const QString& text, const std::vector<double>& dx, const QRectF* rect, bool opaque,
              bool clipped);
    // A bitmap's part `region` decoded at `size` (no larger than region), or a null image.
    using BitmapDecoder = std::function<QImage(const QRect& region, QSize size)>;
    // Draws the part src of a bitmap of bitmapSize pixels stretched over dest, decoding that
    // part only and at most at the size it covers on the device.
    void bitmap(QSize bitmapSize, const QRectF& dest, const QRectF& src, const BitmapDecoder& decode);
    // The image a pattern brush tiles: as much of the bitmap as the device can show, since
    // tiles are laid from the origin at one pixel each. Null when none can be had.
    QImage patternImage(QSize bitmapSize, const BitmapDecoder& decode);
    // Smooth edges cost this many times the rows they cross; past the budget's work the rest
    // of the drawing is left out.
    static constexpr int64_t kSmoothCost = 8;
    // Past this many edge crossings a row on average, a shape is filled with hard edges.
    static constexpr int64_t kSmoothCrossingsPerRow = 16;

    // Paths.
    void beginPath();
    void endPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    void selectClipPath();

private:
    struct State {
        MapMode mapMode = MapMode::Text;
        QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
        QTransform world;
        GdiPen pen{PenStyle::Solid, 0, 0};
        GdiBrush brush{BrushStyle::Solid, 0xFFFFFF, HatchStyle::Horizontal, {}};
        GdiFont font;
        QRgb textColor = 0, bkColor = 0xFFFFFF;
        BkMode bkMode = BkMode::Opaque;
        int textAlign = 0;
        PolyFillMode polyFill = PolyFillMode::Alternate;
        Rop2 rop2 = Rop2::CopyPen;
        QPointF current{0, 0};
        // Metafiles clip with rectangles, record after record; as a region of rectangles each
        // costs the same however many came before, where a path would grow with every one.
        // A path is kept only for clip paths and rectangles turned by the world transform.
        enum class Clip { None, Rects, Path } clipKind = Clip::None;
        QRegion clipRects;
        QPainterPath clipPath;
    };

    QTransform logicalToDevice() const;
    QTransform toTarget() const { return logicalToDevice() * deviceToTarget_; }
    // The colour a pen or brush of colour c draws in under the mix mode.
    QRgb mixed(QRgb c) const;
    QPen qpen() const;
    QBrush qbrush() const;
    void applyClip();
    // The logical rectangle on the target as whole pixels, when the transform keeps it upright.
    std::optional<QRect> targetRect(const QRectF& logical) const;
    // The logical rectangle on the target, whatever the transform makes of it.
    QPainterPath targetPolygon(const QRectF& logical) const;
    void intersectClipPath(const QPainterPath& target);
    void limitClip();
    void drawShape(const QPainterPath& path, bool fill, bool stroke);
    void addToPathOrDraw(const QPainterPath& path, bool fill, bool stroke);
    QPainterPath logicalPath(const QPainterPath& p) const { return toTarget().map(p); }
    // Takes size's pixels from the playing's budget, shrinking size (keeping its aspect)
    // when allowed and what is left does not hold it; false when nothing can be had.
    bool spendPixels(QSize& size, bool mayShrink);
    // Device rows the edges of a target path cross within the visible part.
    int64_t rowsCrossed(const QPainterPath& target) const;

    QPainter& painter_;
    QTransform deviceToTarget_;
    State s_;
    std::vector<State> stack_;
    // Direct slots, and the freed ones below the highest ever used, lowest on top: adding an
    // object costs the same with 60,000 of them as with one.
    std::vector<std::optional<GdiObject>> objects_;
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> freeSlots_;
    uint32_t capacity_ = kMaxObjects;
    PlayBudget own_;
    PlayBudget& budget_;
    QRectF visible_;
    double rowsPerUnit_ = 1.0;
    bool inPath_ = false;
    QPainterPath path_;  // logical units
    QPainterPath targetClipBase_;
    QRegion targetClipRegion_;
};

}  // namespace fern
