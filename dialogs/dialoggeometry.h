#pragma once
// What the four dialogs share about their windows: design sizes in twips turned into
// pixels for the screen in force, centring on the screen at load, the "..." button's font,
// and the main window they disable and enable.

#include <QFont>

class QWidget;

namespace fern {

class Form1;

int twipsToPixels(double twips);
// Left = (screen width - window width) / 2, top likewise, with the outer frame counted
// once the window system has given the window one.
void centreOnScreen(QWidget* window);
// Bold 8.25-point "Arial", the face of the "..." browse buttons.
QFont browseButtonFont();
// The main window when it is loaded; never loads it.
Form1* loadedMainWindow();
void setMainWindowEnabled(bool enabled);
// Closes and destroys a dialog, through the window registry when it holds it, so that the
// next access loads it afresh.
void unloadWindow(QWidget* window);
// The window flags of a fixed dialog without a close button or task-bar entry.
void makeFixedDialog(QWidget* window, bool closeButton);

}  // namespace fern
