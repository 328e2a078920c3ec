#include "startup.h"

#include "form1.h"
#include "nativenames.h"
#include "screenmetrics.h"
#include "toolwindow.h"
#include "viewers.h"
#include "windowframe.h"

#include "filelistbox.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include "windowregistry.h"

namespace fern {

namespace {
// Where the tool window goes when it is made: under the main window, or the lower half of
// the screen when the main window is maximised; the design place when it is minimised.
void placeToolWindowAtLoad(ToolWindow* tool)
{
    const double p = screenMetrics().twipsPerPixel();
    tool->setGeometry(int(1350 / p), int(4200 / p), int(6135 / p), int(1635 / p));
    auto* form = WindowRegistry::instance().existing<Form1>(QStringLiteral("Form1"));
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
    r.registerFactory(QStringLiteral("Form1"), [] {
        auto* form = new Form1;
        form->Form_Load();
        return form;
    });
    r.registerFactory(QStringLiteral("picformmdi"), [] {
        auto* tool = new ToolWindow;
        placeToolWindowAtLoad(tool);
        return tool;
    });
    r.registerFactory(QStringLiteral("picform"), [] {
        auto* tool = WindowRegistry::instance().window<ToolWindow>(QStringLiteral("picformmdi"));
        auto* viewer = new GraphicViewer;
        tool->area()->addSubWindow(viewer);
        // Centred in the tool window when it is made.
        viewer->resize(QSize(224, 106));
        viewer->move(tool->width() / 2 - viewer->width() / 2, tool->height() / 2 - viewer->height() / 2);
        return viewer;
    });
    r.registerFactory(QStringLiteral("txtform"), [] {
        auto* tool = WindowRegistry::instance().window<ToolWindow>(QStringLiteral("picformmdi"));
        auto* viewer = new TextViewer;
        tool->area()->addSubWindow(viewer);
        viewer->showMaximized();
        return viewer;
    });
}

Form1* showMainWindow()
{
    // Every window without an icon of its own shows the program's.
    if (QGuiApplication::windowIcon().isNull())
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.fernscope.Fernscope.svg")));
    auto* form = WindowRegistry::instance().window<Form1>(QStringLiteral("Form1"));
    if (!form)
        return nullptr;
    if (form->startState() == WindowState::Minimized)
        form->showMinimized();
    else
        form->show();
    return form;
}

Form1* showMainWindowAt(const QString& folder, const QString& file)
{
    // The main window's load step starts the lists on the current folder.
    if (!folder.isEmpty())
        setCurrentFolder(folder);
    Form1* form = showMainWindow();
    if (!form || file.isEmpty())
        return form;
    for (int i = 0; i < form->file1->listCount(); ++i) {
        if (form->file1->entry(i) == file) {
            form->file1->setListIndex(i);
            form->file1->revealCurrent();  // a file far down a long folder is scrolled to
            form->File1_Click();
            break;
        }
    }
    return form;
}

}  // namespace fern
