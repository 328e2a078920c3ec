#include "startup.h"

#include "form1.h"
#include "toolwindow.h"
#include "windowregistry.h"

namespace fern {

void registerExplorerWindows()
{
    WindowRegistry& r = WindowRegistry::instance();
    r.registerFactory(QStringLiteral("Form1"), [] {
        auto* form = new Form1;
        form->Form_Load();
        return form;
    });
    r.registerFactory(QStringLiteral("picformmdi"), [] { return new ToolWindow; });
}

Form1* showMainWindow()
{
    auto* form = WindowRegistry::instance().window<Form1>(QStringLiteral("Form1"));
    if (!form)
        return nullptr;
    if (form->startState() == WindowState::Minimized)
        form->showMinimized();
    else
        form->show();
    return form;
}

}  // namespace fern
