#include "toolwindow.h"

#include "form1.h"
#include "viewers.h"
#include "windowregistry.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <algorithm>

namespace fern {

ToolWindow::ToolWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("picformmdi"));
    setWindowTitle(QStringLiteral("Fernscope - Tool Window"));
    area_->setBackground(palette().brush(QPalette::Dark));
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

QSize ToolWindow::frameSize() const
{
    const QSize d = frameGeometry().size() - geometry().size();
    return d.isValid() ? d : QSize(0, 0);
}

void ToolWindow::placeFrame(const QRect& frame, QSize decoration)
{
    // A shown window knows its own frame; a hidden one takes the stand-in.
    const QSize deco = isVisible() ? frameSize() : decoration;
    placedWith_ = deco;
    move(frame.topLeft());  // a window's position is that of its frame
    resize(std::max(1, frame.width() - deco.width()), std::max(1, frame.height() - deco.height()));
}

void ToolWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Framed now, with another frame than the placement assumed: the main window places it again.
    if (isVisible() && frameSize() != placedWith_) {
        if (auto* form = WindowRegistry::instance().existing<Form1>(QStringLiteral("Form1")))
            form->placeToolWindow();
    }
}

void ToolWindow::closeEvent(QCloseEvent* event)
{
    // Closing the tool window turns the actual-size view off.
    if (auto* form = WindowRegistry::instance().existing<Form1>(QStringLiteral("Form1"))) {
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
