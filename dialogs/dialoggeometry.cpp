// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialoggeometry.h"

#include "mainwindowcontrols.h"
#include "screenmetrics.h"
#include "windowframe.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QLayout>

#include <QWidget>
#include <cmath>

namespace fern {

// Rounds to the nearest pixel at the screen's current ratio: 1500 twips at 15 twips per pixel
// gives 100.
int twipsToPixels(double twips) { return int(std::lround(twips / screenMetrics().twipsPerPixel())); }

void centreOnScreen(QWidget* window)
{
    const ScreenMetrics screen = screenMetrics();
    QSize outer = window->frameGeometry().size();
    // Before the window manager frames the window, its frame size may be invalid or narrower than
    // the window itself, so the window's own size is centred instead.
    if (!outer.isValid() || outer.width() < window->width())
        outer = window->size();
    window->move((screen.widthPx - outer.width()) / 2, (screen.heightPx - outer.height()) / 2);
}

QMargins setFixedOuterSize(QWidget* window, double widthTwips, double heightTwips)
{
    const QMargins frame = windowFrameMargins(window);
    QSize need;
    if (QLayout* layout = window->layout())
        need = layout->totalMinimumSize();
    // The layout's minimum wins over the design size, so a larger font or scale does not clip the
    // controls.
    window->setFixedSize(std::max(twipsToPixels(widthTwips) - frame.left() - frame.right(), need.width()),
                         std::max(twipsToPixels(heightTwips) - frame.top() - frame.bottom(), need.height()));
    return frame;
}

QFont dialogFont()
{
    // The design's face is the classic 8.25-point dialog sans, as narrow as Arial; the desktop's
    // usual sans is a fifth wider, and the dialogs' captions would not fit their design widths.
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    return f;
}

QFont browseButtonFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

void setMainWindowEnabled(bool enabled)
{
    // Does nothing while the main window is not loaded.
    if (MainWindowControls* form = loadedMainWindowControls())
        form->mainWidget()->setEnabled(enabled);
}

void unloadWindow(QWidget* window)
{
    WindowRegistry& windows = WindowRegistry::instance();
    // Only the registry's own instance is unloaded through the registry; another window that
    // carries the same name is just closed.
    if (windows.existing(window->objectName()) == window)
        windows.unload(window->objectName());
    else
        window->close();
}

void makeFixedDialog(QWidget* window, bool closeButton)
{
    // CustomizeWindowHint drops the default title-bar buttons, leaving the title and, when asked
    // for, the close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton)
        flags |= Qt::WindowCloseButtonHint;
    window->setWindowFlags(flags);
}

}  // namespace fern
