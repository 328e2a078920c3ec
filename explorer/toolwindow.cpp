#include "toolwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace fern {

ToolWindow::ToolWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("picformmdi"));
    setWindowTitle(QStringLiteral("Viewers"));
    setCentralWidget(area_);
    viewers_ = menuBar()->addMenu(QStringLiteral("Viewers"));
    viewers_->setObjectName(QStringLiteral("mnuViewers"));
    connect(viewers_, &QMenu::aboutToShow, this, &ToolWindow::fillViewersMenu);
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
