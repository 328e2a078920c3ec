// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drawing surface that keeps its drawing: an off-screen 24-bit image and the drawing state
// of a picture box (pen width, copy or invert mode, colours, fill style). The main window's
// icon box and the whole icon editor draw through it; widgets only paint its image.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

namespace fern {

enum class DrawMode { Copy, Invert };
enum class FillStyle { Solid, Transparent };

class Surface {
public:
    explicit Surface(QSize size = QSize(32, 32), QRgb background = 0xFFFFFF);

    const QImage& image() const { return image_; }
    QImage& image() { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // Resizes, keeping what fits and filling the rest with the background colour.
    void resize(QSize size);
    // The whole surface in the background colour.
    void clear();
    // Replaces the drawing with img, brought to the surface's size without scaling.
    void setImage(const QImage& img);

    // Drawing state; colours are 24-bit 0xRRGGBB.
    int penWidth = 1;
    DrawMode drawMode = DrawMode::Copy;
    QRgb foreColor = 0x000000;
    QRgb backColor = 0xFFFFFF;
    FillStyle fillStyle = FillStyle::Transparent;
    QRgb fillColor = 0x000000;

    // The colour at (x, y); nullopt outside the surface.
    std::optional<QRgb> pixel(int x, int y) const;
    // One pixel in the pen colour (or inverted), whatever the pen width.
    void setPixel(int x, int y);
    void setPixel(int x, int y, QRgb colour);

    // A line from a to b in the pen's width; the end point is drawn only when asked, as
    // the classic line leaves it off.
    void line(QPoint a, QPoint b, bool includeEnd = false);
    // A box with corners a and b (both inclusive): outlined in the pen colour, its inside in
    // the fill colour when the fill style is solid; filled: all in the pen colour.
    void box(QPoint a, QPoint b, bool filled);
    // A circle about centre; round pen ends; the inside filled when the fill style is solid.
    void circle(QPoint centre, int radius);

    // Every pixel of colour c joined to start through left, right, upper and lower
    // neighbours takes the fill colour. False when start is outside or not of colour c.
    bool floodFillSurface(QPoint start, QRgb c);

    // Stretched copy of src's rectangle onto this surface's, each destination pixel taking
    // the source pixel mapped onto it; negative extents mirror; the raster operation
    // combines source, destination and pattern (the fill colour).
    void stretchFrom(const QImage& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                     uint32_t ropCode);

private:
    void apply(const QImage& coverage, QRgb colour);
    void plot(int x, int y, QRgb colour);

    QImage image_;
};

// The classic routines over surfaces, under their own names.
bool StretchBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh,
                uint32_t rop);
constexpr int FLOODFILLBORDER = 0;
constexpr int FLOODFILLSURFACE = 1;
bool ExtFloodFill(Surface& surface, int x, int y, QRgb colour, int fillType);
void Sleep(int milliseconds);

}  // namespace fern
