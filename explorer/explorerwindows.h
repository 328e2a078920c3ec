// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Registers the explorer's windows with the window registry: the main window `Form1`, the
// tool window `picformmdi` and the viewers inside it, `picform` and `txtform`. main and the
// tests call it once, beside the other libraries' register functions.

namespace fern {

void registerExplorerWindows();

}  // namespace fern
