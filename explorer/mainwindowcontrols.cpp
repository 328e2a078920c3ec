// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindowcontrols.h"

#include "windownames.h"
#include "windowregistry.h"

namespace fern {

// existing() finds only a loaded window; the dynamic_cast also yields nullptr when that window is
// not a MainWindowControls.
MainWindowControls* loadedMainWindowControls()
{
    return dynamic_cast<MainWindowControls*>(WindowRegistry::instance().existing(windowname::mainWindow));
}

// window() loads it when absent.
MainWindowControls* mainWindowControls()
{
    return dynamic_cast<MainWindowControls*>(WindowRegistry::instance().window(windowname::mainWindow));
}

}  // namespace fern
