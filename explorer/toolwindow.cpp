// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolwindow.h"

#include "form1.h"
#include "viewers.h"
#include "windowframe.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace fern {

ToolWindow::ToolWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this))
{
    setObjectName(windowname::toolWindow);
    setWindowTitle(QStringLiteral("Fernscope - Tool Window"));
    area_->setBackground(palette().brush(QPalette::Dark));
    // A viewer larger than the area (a big picture at its own size) is scrolled to, rather
    // than making the area, and with it the tool window, as large as the viewer: with the
    // scroll bars off, the area's smallest size is its largest viewer's, and the window
    // manager then stretches the tool window past the screen's edge.
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->viewport()->installEventFilter(this);
    setCentralWidget(area_);
    viewers_ = menuBar()->addMenu(QStringLiteral("Viewers"));
    viewers_->setObjectName(QStringLiteral("mnuViewers"));
    connect(viewers_, &QMenu::aboutToShow, this, &ToolWindow::fillViewersMenu);
}

void ToolWindow::bringToFront(QMdiSubWindow* viewer)
{
    show();
    viewer->show();
    viewer->raise();
    area_->setActiveSubWindow(viewer);
    viewer->setFocus();
}

void ToolWindow::placeFrame(const QRect& frame, const QMargins& standIn)
{
    // A shown window knows its own frame; a hidden one takes the stand-in.
    const QMargins margins = isVisible() ? windowFrameMargins(this) : standIn;
    placedWith_ = margins;
    placeOuterFrame(this, frame, margins);
}

void ToolWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Framed now, with another frame than the placement assumed: the main window places it again.
    if (isVisible() && windowFrameMargins(this) != placedWith_) {
        if (auto* form = WindowRegistry::instance().existing<Form1>(windowname::mainWindow))
            form->placeToolWindow();
    }
}

void ToolWindow::closeEvent(QCloseEvent* event)
{
    // Closing the tool window turns the actual-size view off.
    if (auto* form = WindowRegistry::instance().existing<Form1>(windowname::mainWindow)) {
        form->action(QStringLiteral("mnuFilepreview"))->setText(QStringLiteral("&Preview"));
        form->action(QStringLiteral("preview"))->setChecked(false);
    }
    QMainWindow::closeEvent(event);
}

bool ToolWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_->viewport() && event->type() == QEvent::MouseButtonPress)
        viewerClicked();
    return QMainWindow::eventFilter(watched, event);
}

void ToolWindow::fillViewersMenu()
{
    viewers_->clear();
    const auto windows = area_->subWindowList();
    for (QMdiSubWindow* w : windows) {
        QAction* a = viewers_->addAction(w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == area_->activeSubWindow());
        connect(a, &QAction::triggered, area_, [this, w] { area_->setActiveSubWindow(w); });
    }
}

}  // namespace fern
