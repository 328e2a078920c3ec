// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting the program once the windows are registered (explorerwindows.h): the main window
// is loaded and shown in the state its load step chose. main and the tests both start here.

#include <QString>

namespace fern {

class Form1;

// Loads and shows the main window (again, when it was closed); returns it.
Form1* showMainWindow();
// The same started in folder (empty: the process's current folder), with file, when the
// list shows it, made current and previewed: the program opened on a file or folder.
Form1* showMainWindowAt(const QString& folder, const QString& file);

}  // namespace fern
