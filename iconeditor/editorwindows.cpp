// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorwindows.h"

#include "editform.h"
#include "windownames.h"
#include "windowregistry.h"

namespace fern {

void registerEditorWindows()
{
    // The factory hands back a new EditForm only after Form_Load, so every window the registry
    // builds under this name is already loaded.
    WindowRegistry::instance().registerFactory(windowname::editor, [] {
        auto* form = new editor::EditForm;
        form->Form_Load();
        return form;
    });
}

}  // namespace fern
