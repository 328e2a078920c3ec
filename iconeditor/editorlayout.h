// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the editor's controls go, in twips, as a pure function of the client area and the
// controls' own sizes, so that it can be checked without a window.

#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace fern::editor {

struct EditorLayoutInput {
    QSizeF client;                 // the window's client area
    QRectF editbar;                // where the tool bar editbar is
    QSizeF canvas, magnifier, box; // editpic, Magnifypic, each of thumb1/undopic/clipbuffer
    double boxLabelHeight = 0;     // Text1, Text2, Text3
    QSizeF shape1, maskbtn, command1, ntoolbar, toolbar;
    double label5Height = 0;
    QSizeF swatch;                 // curlcol and currcol
    double scrollHeight = 0;       // colscroll and colscrolr
    double text5Height = 0;
    double bottomLabelHeight = 0;  // infoline and Label1 to Label4
};

// Control name -> rectangle in twips.
QMap<QString, QRectF> editorLayout(const EditorLayoutInput& in);

// The window size the load step sets: the canvas and magnifier side by side plus 100, and
// the canvas height plus three and a half tool bar heights plus 15.
QSizeF editorWindowSize(QSizeF canvas, QSizeF magnifier, double editbarHeight);

}  // namespace fern::editor
