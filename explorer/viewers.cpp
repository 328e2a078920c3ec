#include "viewers.h"

#include "filelistbox.h"
#include "form1.h"
#include "richtextbox.h"
#include "screenmetrics.h"
#include "windowregistry.h"

#include <QMouseEvent>
#include <algorithm>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace fern {

void viewerClicked()
{
    auto* form = WindowRegistry::instance().existing<Form1>(QStringLiteral("Form1"));
    if (form && form->autoBtn->text() != QStringLiteral("Auto"))
        form->file1->setFocus();
}

class GraphicViewer::Canvas : public QWidget {
public:
    explicit Canvas(GraphicViewer* viewer) : QWidget(viewer), viewer_(viewer)
    {
        setObjectName(QStringLiteral("picform.canvas"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, viewer_->surface_.image());
        if (viewer_->picture_) {
            // At its own size, drawn once for the part the canvas shows.
            QSize size = viewer_->picture_->pixelSize(screenMetrics().pixelsPerInch);
            QSize shown = size.boundedTo(this->size());
            p.drawImage(0, 0, viewer_->rendered_.image(*viewer_->picture_, shown, QRectF(QPointF(0, 0), QSizeF(size)),
                                                       devicePixelRatioF()));
        }
    }
    void mousePressEvent(QMouseEvent*) override { viewerClicked(); }

private:
    GraphicViewer* viewer_;
};

GraphicViewer::GraphicViewer(QWidget* parent) : QMdiSubWindow(parent), canvas_(new Canvas(this)), surface_(QSize(64, 64))
{
    setObjectName(QStringLiteral("picform"));
    setWindowTitle(QStringLiteral("Graphic Viewer"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    setWidget(canvas_);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
}

void GraphicViewer::setPicture(Picture picture)
{
    full_.cancel();
    canvas_->unsetCursor();
    picture_ = std::move(picture);
    rendered_.reset();
    refresh();
}

void GraphicViewer::setPicture(Picture picture, const QString& path, double pixelsPerInch)
{
    // Reduced by more than the pixel that the HIMETRIC round trip may add.
    const QSize own = picture.pixelSize(pixelsPerInch);
    const bool reduced = picture.kind() == PictureKind::Bitmap &&
                         (picture.bitmap().width() + 1 < own.width() || picture.bitmap().height() + 1 < own.height());
    setPicture(std::move(picture));
    if (!reduced)
        return;
    canvas_->setCursor(Qt::BusyCursor);
    full_.request(path, pixelsPerInch, [this](std::optional<Picture> full) {
        canvas_->unsetCursor();
        if (!full)
            return;  // the reduced picture stays: better than none
        picture_ = std::move(*full);
        rendered_.reset();
        refresh();
    });
}

void GraphicViewer::clearPicture(QSize size)
{
    full_.cancel();
    canvas_->unsetCursor();
    picture_.reset();
    rendered_.reset();
    surface_ = Surface(size.expandedTo(QSize(1, 1)), 0xFFFFFF);
    refresh();
}

void GraphicViewer::refresh() { canvas_->update(); }

void GraphicViewer::setOuterSize(QSize size)
{
    resize(size);
    if (x() < 0 || y() < 0)
        move(std::max(0, x()), std::max(0, y()));
}

TextViewer::TextViewer(QWidget* parent) : QMdiSubWindow(parent)
{
    setObjectName(QStringLiteral("txtform"));
    setWindowTitle(QStringLiteral("Text Viewer"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    box_ = new RichTextBox(this);
    box_->setObjectName(QStringLiteral("RTFBox1"));
    box_->setToolTip(QStringLiteral("Right Click for Menu"));
    setWidget(box_);  // the box always fills the viewer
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
    return QMdiSubWindow::eventFilter(watched, event);
}

void TextViewer::focusInEvent(QFocusEvent* event)
{
    QMdiSubWindow::focusInEvent(event);
    showMaximized();
}

}  // namespace fern
