// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's layout rules, in twips, as pure functions of the screen and the client
// area, so that they can be checked for any screen without one.

#include "screenmetrics.h"

namespace fern {

enum class WindowState { Normal, Minimized, Maximized };

struct TwipRect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

struct OuterSize {
    double width = 0, height = 0;
};

// The outer size the window takes at start-up.
OuterSize startupWindowSize(const ScreenMetrics& screen);
// The outer size the resize step imposes in the normal state: as at start-up, except that
// a screen exactly 600 pixels high gives 0.4 of its height.
OuterSize resizeWindowSize(const ScreenMetrics& screen);
// Left and top that centre a window of this outer size on the screen.
TwipRect centredOnScreen(const ScreenMetrics& screen, OuterSize outer);

// The area right of the file list where the previewers put their control.
struct PreviewArea {
    double x0 = 0, y0 = 0;  // file1's right edge; Text1's top
    double m = 0;           // HIMETRIC in 4 screen pixels, used as twips
    double ha = 0, wa = 0;  // available height and width
    double s = 0;           // the smaller of the two
    // A control of width w and height h centred in the area.
    TwipRect centred(double w, double h) const;
};

struct PreviewAreaInput {
    double file1Left = 0, file1Width = 0, text1Top = 0;
    double clientWidth = 0, clientHeight = 0;
    double statusBarHeight = 0, autoHeight = 0;
    WindowState state = WindowState::Normal;
    double pixelsPerInch = 96;
};
PreviewArea previewArea(const PreviewAreaInput& in);

// Resize-step placement of the three columns, for the normal (c = client width / 3) and
// maximised (c = client width / 4) states.
struct ColumnLayoutInput {
    double clientWidth = 0, clientHeight = 0, statusBarHeight = 0;
    double dir1Left = 0, dir1Top = 0, file1Top = 0, text1Top = 0, text1Height = 0;
    double autoHeight = 0;
    bool maximized = false;
};
struct ColumnLayout {
    TwipRect dir1, file1, text1, autoButton;
    double text2Width = 0, openpicLeft = 0, frame1Width = 0;
};
ColumnLayout columnLayout(const ColumnLayoutInput& in);

// The mask-colour label and swatch, centred over the preview column, level with the toolbar.
struct MaskPlacement {
    double labelLeft = 0, labelTop = 0, shapeLeft = 0, shapeTop = 0;
};
MaskPlacement maskPlacement(double x0, double outerWidth, double labelWidth, double labelHeight, double shapeWidth,
                            double shapeHeight, double toolbarTop, double toolbarHeight);

// The strip of the icon's entries, one row high, beside the icon box: right of the box, level
// with its lower edge, where the preview area leaves it `width`; else under the box where it
// leaves a row; else over the box's lower edge, so that a window whose box fills its preview
// area still offers the entries. Below and over the box the row is as wide as the box.
struct EntryStripPlace {
    TwipRect rect;
    bool overBox = false;
};
EntryStripPlace entryStripPlace(const PreviewArea& area, const TwipRect& box, double width, double rowHeight);

// Where the tool window goes when it is in its normal state.
TwipRect toolWindowBelow(double formLeft, double formTop, OuterSize formOuter, const ScreenMetrics& screen);
TwipRect toolWindowLowerHalf(double formLeft, OuterSize formOuter, const ScreenMetrics& screen);

}  // namespace fern
