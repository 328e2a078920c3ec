// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorerwindows.h"

#include "form1.h"
#include "screenmetrics.h"
#include "toolwindow.h"
#include "viewers.h"
#include "windowframe.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QMdiArea>

namespace fern {

namespace {
// Where the tool window goes when it is made: under the main window, or the lower half of
// the screen when the main window is maximised; the design place when it is minimised.
void placeToolWindowAtLoad(ToolWindow* tool)
{
    const double p = screenMetrics().twipsPerPixel();
    tool->setGeometry(int(1350 / p), int(4200 / p), int(6135 / p), int(1635 / p));
    auto* form = WindowRegistry::instance().existing<Form1>(windowname::mainWindow);
    if (!form)
        return;
    // The main window's frame; the tool window's own frame is placed, not its client area.
    const QRect outer = outerFrame(form);
    const QMargins deco = windowFrameMargins(form);
    const ScreenMetrics screen = screenMetrics();
    if (form->isMaximized())
        tool->placeFrame(QRect(outer.left(), screen.heightPx / 2, outer.width(), screen.heightPx / 2), deco);
    else if (!form->isMinimized())
        tool->placeFrame(QRect(outer.left(), outer.top() + outer.height(), outer.width(), outer.height()), deco);
}
}  // namespace

void registerExplorerWindows()
{
    WindowRegistry& r = WindowRegistry::instance();
    r.registerFactory(windowname::mainWindow, [] {
        auto* form = new Form1;
        form->Form_Load();
        return form;
    });
    r.registerFactory(windowname::toolWindow, [] {
        auto* tool = new ToolWindow;
        placeToolWindowAtLoad(tool);
        return tool;
    });
    r.registerFactory(windowname::graphicViewer, [] {
        auto* tool = WindowRegistry::instance().window<ToolWindow>(windowname::toolWindow);
        auto* viewer = new GraphicViewer;
        tool->area()->addSubWindow(viewer);
        // Centred in the tool window when it is made.
        viewer->resize(QSize(224, 106));
        viewer->move(tool->width() / 2 - viewer->width() / 2, tool->height() / 2 - viewer->height() / 2);
        return viewer;
    });
    r.registerFactory(windowname::textViewer, [] {
        auto* tool = WindowRegistry::instance().window<ToolWindow>(windowname::toolWindow);
        auto* viewer = new TextViewer;
        tool->area()->addSubWindow(viewer);
        viewer->showMaximized();
        return viewer;
    });
}

}  // namespace fern
