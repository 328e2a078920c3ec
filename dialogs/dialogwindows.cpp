// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogwindows.h"

#include "aboutform.h"
#include "filemaint.h"
#include "form2.h"
#include "setdirfrm.h"
#include "windownames.h"
#include "windowregistry.h"

namespace fern {

namespace {
// Each factory builds a new window and runs its load step before returning it, so a window handed
// out by the registry has already run Form_Load.
template <typename W>
void registerLoaded(QLatin1StringView name)
{
    WindowRegistry::instance().registerFactory(QString(name), [] {
        auto* w = new W;
        w->Form_Load();
        return w;
    });
}
}  // namespace

// Only factories are registered here; no window is built yet.
void registerDialogWindows()
{
    registerLoaded<Form2>(windowname::settings);
    registerLoaded<setdirfrm>(windowname::extractFolder);
    registerLoaded<AboutForm>(windowname::about);
    registerLoaded<Filemaint>(windowname::fileMaintenance);
}

}  // namespace fern
