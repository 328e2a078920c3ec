#include "dialogwindows.h"

#include "aboutform.h"
#include "filemaint.h"
#include "form2.h"
#include "setdirfrm.h"
#include "windowregistry.h"

namespace fern {

namespace {
template <typename W>
void registerLoaded(const char* name)
{
    WindowRegistry::instance().registerFactory(QString::fromLatin1(name), [] {
        auto* w = new W;
        w->Form_Load();
        return w;
    });
}
}  // namespace

void registerDialogWindows()
{
    registerLoaded<Form2>("Form2");
    registerLoaded<setdirfrm>("setdirfrm");
    registerLoaded<AboutForm>("AboutForm");
    registerLoaded<Filemaint>("Filemaint");
}

}  // namespace fern
