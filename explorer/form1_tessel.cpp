// SPDX-License-Identifier: GPL-3.0-or-later
// The way from the main window to the built-in icon editor, which lives in its own library
// and is reached through the window registry only.

#include "form1.h"

#include "windownames.h"
#include "windowregistry.h"

namespace fern {

void Form1::showTesselEditor()
{
    // Loading the editor minimises this window; an editor already open is only brought up.
    QWidget* editor = WindowRegistry::instance().window(windowname::editor);
    if (!editor)
        return;
    editor->showNormal();
    editor->raise();
    editor->activateWindow();
}

}  // namespace fern
