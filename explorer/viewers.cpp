// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers.h"

#include "filelistbox.h"
#include "form1.h"
#include "picturecanvas.h"
#include "picturemenu.h"
#include "richtextbox.h"
#include "screenmetrics.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <memory>

namespace fern {

// Does nothing when the registry gives back no main window; otherwise it moves the focus to file1
// unless the main window's autoBtn reads exactly "Auto".
void viewerClicked()
{
    auto* form = WindowRegistry::instance().existing<Form1>(windowname::mainWindow);
    if (form && form->autoBtn->text() != QStringLiteral("Auto"))
        form->file1->setFocus();
}

// The canvas is given the address of surface_, so surface_ must stay declared before canvas_ to be
// built first. The surface starts at 64 x 64 pixels, and the maximise button is removed from the
// title bar.
GraphicViewer::GraphicViewer(QWidget* parent)
    : QMdiSubWindow(parent), surface_(QSize(64, 64)), canvas_(new PictureCanvas(&surface_, this))
{
    setObjectName(windowname::graphicViewer);
    setWindowTitle(QStringLiteral("Graphic Viewer"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    canvas_->setObjectName(QStringLiteral("picform.canvas"));
    setWidget(canvas_);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    connect(canvas_, &PictureCanvas::clicked, this, [] { viewerClicked(); });
    connect(canvas_, &PictureCanvas::zoomChanged, this, &GraphicViewer::showZoomInCaption);
    // The menu is made anew for each right-click and deleted when exec returns, as makeMenu leaves
    // its deletion to the caller.
    connect(canvas_, &PictureCanvas::menuRequested, this, [this](QPoint at) {
        std::unique_ptr<QMenu> menu(makeMenu());
        menu->exec(at);
    });
}

const std::optional<Picture>& GraphicViewer::picture() const { return canvas_->picture(); }

// Cancelling the pending full decode first means a late result for an earlier file can never
// replace this picture. The busy cursor of that decode is dropped with it.
void GraphicViewer::setPicture(Picture picture)
{
    full_.cancel();
    canvas_->unsetCursor();
    canvas_->setPicture(std::move(picture), screenMetrics().pixelsPerInch);
}

// A bitmap counts as reduced only when it is short of its own size by more than one pixel. For
// example, 100 x 80 against an own size of 400 x 320 is reduced, but 399 x 320 against 400 x 320
// is not.
void GraphicViewer::setPicture(Picture picture, const QString& path, double pixelsPerInch)
{
    file_ = path;
    // Reduced by more than the pixel that the HIMETRIC round trip may add.
    const QSize own = picture.pixelSize(pixelsPerInch);
    const bool reduced = picture.kind() == PictureKind::Bitmap &&
                         (picture.bitmap().width() + 1 < own.width() || picture.bitmap().height() + 1 < own.height());
    setPicture(std::move(picture));
    if (!reduced)
        return;
    canvas_->setCursor(Qt::BusyCursor);
    // The cursor is restored whether or not the full decode succeeded.
    full_.request(path, pixelsPerInch, [this](std::optional<Picture> full) {
        canvas_->unsetCursor();
        if (!full)
            return;  // the reduced picture stays: better than none
        canvas_->replacePicture(std::move(*full));
    });
}

// A default QSize() is -1 x -1, so expandedTo raises it to a 1 x 1 surface filled with 0xFFFFFF.
void GraphicViewer::clearPicture(QSize size)
{
    full_.cancel();
    canvas_->unsetCursor();
    file_.clear();
    surface_ = Surface(size.expandedTo(QSize(1, 1)), 0xFFFFFF);
    canvas_->setPicture(std::nullopt, screenMetrics().pixelsPerInch);
}

void GraphicViewer::refresh() { canvas_->surfaceChanged(); }

void GraphicViewer::setOuterSize(QSize size)
{
    resize(size);
    // Each coordinate is clamped to 0 on its own, so only an edge that went negative moves.
    if (x() < 0 || y() < 0)
        move(std::max(0, x()), std::max(0, y()));
}

QMenu* GraphicViewer::makeMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("picform.menu"));
    struct Entry {
        const char* name;
        QString text;
        QKeySequence keys;
        void (PictureCanvas::*run)();
    };
    const Entry zooms[] = {
        {"ZoomIn", QStringLiteral("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), &PictureCanvas::zoomIn},
        {"ZoomOut", QStringLiteral("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), &PictureCanvas::zoomOut},
        {"ActualSize", QStringLiteral("&Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0), &PictureCanvas::actualSize},
        {"FitToWindow", QStringLiteral("&Fit to Window"), QKeySequence(Qt::Key_F), &PictureCanvas::fitToWindow},
    };
    // WidgetShortcut limits each key to the menu itself, so the shortcut never fires alongside the
    // canvas's own key handling.
    for (const Entry& e : zooms) {
        QAction* a = menu->addAction(e.text);
        a->setObjectName(QString::fromLatin1(e.name));
        // Shown as a reminder: the canvas takes the keys itself while it has the focus.
        a->setShortcut(e.keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, canvas_, e.run);
    }
    // This lookup depends on the object name set in the loop above, and it checks Fit to Window
    // while the view is fitting.
    QAction* fit = menu->findChild<QAction*>(QStringLiteral("FitToWindow"));
    fit->setCheckable(true);
    fit->setChecked(canvas_->view().fitting());
    menu->addSeparator();
    const bool anything = picture() || !file_.isEmpty();
    // Copy takes the shown picture at its own size, or, when there is none, the surface's drawing.
    addPictureEntries(menu, {[this]() -> QImage {
                                 if (const auto& shown = picture())
                                     return pictureAtOwnSize(*shown, file_, screenMetrics().pixelsPerInch);
                                 return surface_.image();
                             },
                             file_});
    // The result is used without a null check, so addPictureEntries must have added an action
    // named "CopyPicture".
    menu->findChild<QAction*>(QStringLiteral("CopyPicture"))->setEnabled(anything);
    return menu;
}

void GraphicViewer::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    // Without the captioning_ guard, the suffixed title set by showZoomInCaption would be stored
    // as the caption, and suffixes would pile up.
    if (event->type() == QEvent::WindowTitleChange && !captioning_) {
        caption_ = windowTitle();
        showZoomInCaption();
    }
}

void GraphicViewer::showZoomInCaption()
{
    // For example, a caption of "Graphic Viewer" at zoom 2 becomes "Graphic Viewer (200%)". An
    // unchanged title returns early, so no title-change event is raised for nothing.
    const QString shown = caption_ + ZoomView::captionSuffix(canvas_->view().zoom());
    if (shown == windowTitle())
        return;
    captioning_ = true;
    setWindowTitle(shown);
    captioning_ = false;
}

TextViewer::TextViewer(QWidget* parent) : QMdiSubWindow(parent)
{
    setObjectName(windowname::textViewer);
    setWindowTitle(QStringLiteral("Text Viewer"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    box_ = new RichTextBox(this);
    box_->setObjectName(QStringLiteral("RTFBox1"));
    box_->setToolTip(QStringLiteral("Right Click for Menu"));
    setWidget(box_);  // the box always fills the viewer
    // Mouse presses reach the viewports, while focus reaches the views, so both of each are
    // filtered.
    box_->richView()->viewport()->installEventFilter(this);
    box_->plainView()->viewport()->installEventFilter(this);
    box_->richView()->installEventFilter(this);
    box_->plainView()->installEventFilter(this);
}

bool TextViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        viewerClicked();
    else if (event->type() == QEvent::FocusIn)
        showMaximized();  // focus on the box maximises the viewer inside the tool window
    // Events are only observed here, never consumed.
    return QMdiSubWindow::eventFilter(watched, event);
}

void TextViewer::focusInEvent(QFocusEvent* event)
{
    QMdiSubWindow::focusInEvent(event);
    showMaximized();
}

}  // namespace fern
