// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers GDI's drawing state is written in, as metafile records carry them: mix modes,
// pen, brush and hatch styles, the background and fill modes, text alignment and the options
// of a text record, with the format's own names beside ours for searching.

#include <cstdint>

namespace fern {

// The binary raster operations a pen or brush is mixed with (R2_*). Any other draws as
// CopyPen.
enum class Rop2 : int {
    Black = 1,     // R2_BLACK
    Nop = 11,      // R2_NOP: nothing is drawn
    CopyPen = 13,  // R2_COPYPEN
    White = 16,    // R2_WHITE
};

// PS_*; a pen's style is its low bits, the rest are end-cap, join and type flags.
enum class PenStyle : int {
    Solid = 0,        // PS_SOLID
    Dash = 1,         // PS_DASH
    Dot = 2,          // PS_DOT
    DashDot = 3,      // PS_DASHDOT
    DashDotDot = 4,   // PS_DASHDOTDOT
    Null = 5,         // PS_NULL
    InsideFrame = 6,  // PS_INSIDEFRAME
};
constexpr int kPenStyleMask = 0xF;  // PS_STYLE_MASK

// BS_*.
enum class BrushStyle : int {
    Solid = 0,       // BS_SOLID
    Null = 1,        // BS_NULL
    Hatched = 2,     // BS_HATCHED
    Pattern = 3,     // BS_PATTERN
    DibPattern = 5,  // BS_DIBPATTERN
};

// HS_*: the lines a hatched brush draws.
enum class HatchStyle : int {
    Horizontal = 0,  // HS_HORIZONTAL
    Vertical = 1,    // HS_VERTICAL
    FDiagonal = 2,   // HS_FDIAGONAL: down to the right
    BDiagonal = 3,   // HS_BDIAGONAL: up to the right
    Cross = 4,       // HS_CROSS
    DiagCross = 5,   // HS_DIAGCROSS
};

// Whether the gaps of hatches, dashes and text cells are filled with the background colour.
enum class BkMode : int {
    Transparent = 1,  // TRANSPARENT
    Opaque = 2,       // OPAQUE
};

enum class PolyFillMode : int {
    Alternate = 1,  // ALTERNATE: even-odd
    Winding = 2,    // WINDING: non-zero
};

// MWT_*: how a record's transform meets the world transform.
enum class WorldTransformMode : int {
    Identity = 1,       // MWT_IDENTITY
    LeftMultiply = 2,   // MWT_LEFTMULTIPLY
    RightMultiply = 3,  // MWT_RIGHTMULTIPLY
    Set = 4,            // MWT_SET
};

// RGN_*: how a region meets the clip.
enum class RegionMode : uint32_t {
    Copy = 5,  // RGN_COPY; with no region, the clip is removed
};

// FW_*: a font's weight runs from 1 to 1000.
namespace fontweight {
constexpr int Normal = 400;    // FW_NORMAL
constexpr int SemiBold = 600;  // FW_SEMIBOLD: from here on a font is drawn bold
}  // namespace fontweight

// TA_* bits. The horizontal and vertical alignments are fields of two bits each, whose zero
// values are TA_LEFT and TA_TOP.
namespace textalign {
constexpr int UpdateCp = 1;  // TA_UPDATECP: text starts at, and moves, the current position
constexpr int HorizontalMask = 6;
constexpr int Right = 2;   // TA_RIGHT
constexpr int Center = 6;  // TA_CENTER
constexpr int VerticalMask = 24;
constexpr int Bottom = 8;     // TA_BOTTOM
constexpr int Baseline = 24;  // TA_BASELINE
}  // namespace textalign

// ETO_* options of a text record.
namespace exttextout {
constexpr uint32_t Opaque = 2;   // ETO_OPAQUE: the rectangle is filled with the background
constexpr uint32_t Clipped = 4;  // ETO_CLIPPED: the text is clipped to the rectangle
}  // namespace exttextout

}  // namespace fern
