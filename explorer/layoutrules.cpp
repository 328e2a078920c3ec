// SPDX-License-Identifier: GPL-3.0-or-later
#include "layoutrules.h"

#include <algorithm>

namespace fern {

namespace {
// The rule compares screen sizes with pixel counts in single precision.
float pixelsAsTwips(float px, const ScreenMetrics& s) { return px * float(s.twipsPerPixel()); }
}  // namespace

// Width picks one of three ratios by comparing the screen with 800 pixels in twips: exactly 800
// gives two thirds, narrower gives three quarters, and wider gives a half. Height is a half up to
// 600 pixels and a third above. Example: at 15 twips per pixel, a 1024-pixel-wide screen is 15360
// twips against 12000, giving a width of 7680.
OuterSize startupWindowSize(const ScreenMetrics& screen)
{
    float w = float(screen.widthTwips());
    float h = float(screen.heightTwips());
    float w800 = pixelsAsTwips(800.0f, screen);
    float h600 = pixelsAsTwips(600.0f, screen);
    OuterSize o;
    if (w == w800)
        o.width = w / 1.5f;
    else if (w < w800)
        o.width = w * 0.75f;
    else
        o.width = w / 2.0f;
    o.height = h <= h600 ? h / 2.0f : h / 3.0f;
    return o;
}

// Keeps the start-up width and recomputes only the height, where an exact 600-pixel match gives h
// / 2.5.
OuterSize resizeWindowSize(const ScreenMetrics& screen)
{
    OuterSize o = startupWindowSize(screen);
    float h = float(screen.heightTwips());
    float h600 = pixelsAsTwips(600.0f, screen);
    if (h == h600)
        o.height = h / 2.5f;
    else
        o.height = h < h600 ? h / 2.0f : h / 3.0f;
    return o;
}

TwipRect centredOnScreen(const ScreenMetrics& screen, OuterSize outer)
{
    return {screen.widthTwips() / 2 - outer.width / 2, screen.heightTwips() / 2 - outer.height / 2, outer.width,
            outer.height};
}

TwipRect PreviewArea::centred(double w, double h) const
{
    return {x0 + wa / 2 - w / 2, y0 + ha / 2 - h / 2, w, h};
}

// m is four pixels in HIMETRIC, about 105.8 at 96 pixels per inch. The height leaves room for the
// status bar, the auto button and one m. The width is a third of the client width (a half when
// maximised) less m, and zero when minimised, so s is then at most zero.
PreviewArea previewArea(const PreviewAreaInput& in)
{
    PreviewArea a;
    a.x0 = in.file1Left + in.file1Width;
    a.y0 = in.text1Top;
    a.m = 4.0 * 2540.0 / in.pixelsPerInch;
    a.ha = in.clientHeight - (a.y0 + in.statusBarHeight + in.autoHeight + a.m);
    switch (in.state) {
    case WindowState::Normal: a.wa = in.clientWidth / 3 - a.m; break;
    case WindowState::Maximized: a.wa = in.clientWidth / 2 - a.m; break;
    case WindowState::Minimized: a.wa = 0; break;
    }
    a.s = std::min(a.wa, a.ha);
    return a;
}

ColumnLayout columnLayout(const ColumnLayoutInput& in)
{
    ColumnLayout l;
    double c = in.clientWidth / (in.maximized ? 4 : 3);
    l.dir1 = {in.dir1Left, in.dir1Top, c, in.clientHeight - (in.dir1Top + in.statusBarHeight)};
    l.text2Width = c;
    double fileHeight = in.maximized ? in.clientHeight - (in.file1Top + in.statusBarHeight) : l.dir1.height;
    l.file1 = {l.dir1.right(), in.file1Top, c, fileHeight};
    l.text1 = {l.file1.left, in.text1Top, l.file1.width, in.text1Height};
    l.autoButton = {in.clientWidth - c, in.clientHeight - in.statusBarHeight - in.autoHeight, c, in.autoHeight};
    l.openpicLeft = l.file1.right();
    l.frame1Width = in.clientWidth;
    return l;
}

// Example: x0 1000, outerWidth 5000, label 600 and swatch 200 centre a 1000-wide group on 3000, so
// the label starts at 2500 and the swatch at 2500 + 600 + 100 = 3200.
MaskPlacement maskPlacement(double x0, double outerWidth, double labelWidth, double labelHeight, double shapeWidth,
                            double shapeHeight, double toolbarTop, double toolbarHeight)
{
    MaskPlacement p;
    p.labelLeft = x0 + (outerWidth - x0) / 2 - (labelWidth + 2 * shapeWidth) / 2;
    p.labelTop = toolbarTop + toolbarHeight / 2 - labelHeight / 2;
    p.shapeTop = toolbarTop + toolbarHeight / 2 - shapeHeight / 2;
    p.shapeLeft = p.labelLeft + labelWidth + shapeWidth / 2;
    return p;
}

// Each place is tested against the preview area's right or bottom edge, with a gap of m from the
// box. Beside the box the strip is bottom-aligned and no taller than the box.
EntryStripPlace entryStripPlace(const PreviewArea& area, const TwipRect& box, double width, double rowHeight)
{
    const double gap = area.m;
    const double height = std::min(rowHeight, box.height);
    if (area.x0 + area.wa - (box.right() + gap) >= width)
        return {{box.right() + gap, box.bottom() - height, width, height}, false};
    if (area.y0 + area.ha - (box.bottom() + gap) >= rowHeight)
        return {{box.left, box.bottom() + gap, box.width, rowHeight}, false};
    return {{box.left, box.bottom() - height, box.width, height}, true};
}

// The tool window fills from the form's bottom edge down to the screen's bottom.
TwipRect toolWindowBelow(double formLeft, double formTop, OuterSize formOuter, const ScreenMetrics& screen)
{
    double top = formTop + formOuter.height;
    return {formLeft, top, formOuter.width, screen.heightTwips() - top};
}

TwipRect toolWindowLowerHalf(double formLeft, OuterSize formOuter, const ScreenMetrics& screen)
{
    return {formLeft, screen.heightTwips() / 2, formOuter.width, screen.heightTwips() / 2};
}

}  // namespace fern
