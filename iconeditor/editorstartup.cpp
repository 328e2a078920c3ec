/*
 * Registers the editor window factory under "editform"; each window it makes has already run
 * Form_Load.
 */
#include "editorstartup.h"

#include "editform.h"
#include "windowregistry.h"

namespace fern {

void registerEditorWindows()
{
    WindowRegistry::instance().registerFactory(QStringLiteral("editform"), [] {
        auto* form = new editor::EditForm;
        form->Form_Load();
        return form;
    });
}

}  // namespace fern
