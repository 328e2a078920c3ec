#pragma once
// Starting the program: the explorer's windows are registered, then the main window is
// loaded and shown in the state its load step chose. main and the tests both start here.

namespace fern {

class Form1;

void registerExplorerWindows();
// Loads and shows the main window (again, when it was closed); returns it.
Form1* showMainWindow();

}  // namespace fern
