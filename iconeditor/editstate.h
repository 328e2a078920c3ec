// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's state fields that the mouse, the tools and the window share.

#include <QPointF>
#include <QString>

namespace fern::editor {

// Tool codes; a tool code plus the modifier code of the press is the action code.
namespace toolcode {
constexpr int Line = 16;
constexpr int Circle = 32;
constexpr int Copy = 64;
constexpr int Paste = 128;
constexpr int Fill = 256;
constexpr int Pick = 512;
}  // namespace toolcode

struct EditState {
    int mousemode = 2;      // 0 hovering, 1 a button held on the canvas, 2 an action has just ended
    bool firstmove = true;  // the next drag move must not erase an earlier rubber band
    bool toolon = false;    // presses on the canvas are ignored while false
    QPointF slotA, slotB;   // the two places of the inverted pointer mark
    QPointF start, cur;     // startx/starty and curx/cury: snapped, in units
    int markstate = 2;      // which slot holds the visible mark; 2: reset
    QString ntdraw;         // the setting usentdraw as read at start-up
    int keymode = 0;
    int curtool = toolcode::Line;
    int lasttool = toolcode::Line;
    int clipw = 0, cliph = 0;  // copied area in canvas pixels
    int magsize = 16;
    QString curfile;

    int action() const { return curtool + keymode; }
    // The placement offset of the final line, box and circle shapes, in units.
    double offsetV() const { return ntdraw == QStringLiteral("1") ? 0.0 : 0.5; }
    void resetmark()
    {
        mousemode = 2;
        markstate = 2;
        firstmove = true;
    }
};

}  // namespace fern::editor
