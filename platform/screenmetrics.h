// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen as the layout rules see it: size in pixels and logical pixels per inch.
// Tests set any screen they like; otherwise the primary screen is asked.

namespace fern {

struct ScreenMetrics {
    int widthPx = 1024;
    int heightPx = 768;
    double pixelsPerInch = 96.0;

    // Twips per pixel: 1440 / logical DPI (15 at 96 DPI).
    double twipsPerPixel() const { return 1440.0 / pixelsPerInch; }
    double widthTwips() const { return widthPx * twipsPerPixel(); }
    double heightTwips() const { return heightPx * twipsPerPixel(); }
    // HIMETRIC (hundredths of a millimetre) in the given number of screen pixels.
    double himetricPerPixels(double px) const { return px * 2540.0 / pixelsPerInch; }
};

ScreenMetrics screenMetrics();
void setScreenMetrics(const ScreenMetrics& metrics);
void clearScreenMetrics();

}  // namespace fern
