// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialogs library's windows in the window registry: the Settings dialog `Form2`, the
// extract-to folder dialog `setdirfrm`, the file maintenance dialog `Filemaint` and the
// about box `AboutForm`. Each is loaded (its load step run) when first asked for.

namespace fern {

void registerDialogWindows();

}  // namespace fern
