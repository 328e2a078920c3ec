// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the four dialogs share about their windows: design sizes in twips turned into
// pixels for the screen in force, centring on the screen at load, the "..." button's font,
// and the main window they disable and enable.

#include <QFont>
#include <QMargins>

class QWidget;

namespace fern {

int twipsToPixels(double twips);
// Left = (screen width - window width) / 2, top likewise, with the outer frame counted
// once the window system has given the window one.
void centreOnScreen(QWidget* window);
// A fixed size whose outer frame, title bar and borders included, is widthTwips x heightTwips
// once the window manager has framed the window, or what the layout needs where that is more
// (a larger font or scale). Returns the frame it was worked out for: a dialog calls it again
// when its frame differs from that one (before it is framed none is known).
QMargins setFixedOuterSize(QWidget* window, double widthTwips, double heightTwips);
// The face of the dialogs' controls: 8.25-point Arial, or the sans that stands in for it.
QFont dialogFont();
// Bold 8.25-point "Arial", the face of the "..." browse buttons.
QFont browseButtonFont();
void setMainWindowEnabled(bool enabled);
// Closes and destroys a dialog, through the window registry when it holds it, so that the
// next access loads it afresh.
void unloadWindow(QWidget* window);
// The window flags of a fixed dialog without a close button or task-bar entry.
void makeFixedDialog(QWidget* window, bool closeButton);

}  // namespace fern
