// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Registers the icon editor's window `editform` with the window registry; main and the
// tests call it once, beside the other libraries' register functions.

namespace fern {

void registerEditorWindows();

}  // namespace fern
