// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagebox.h"

#include "picturemenu.h"
#include "screenmetrics.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <memory>

namespace fern {

ImageBox::ImageBox(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
}

// Drops the cached rendering so the next paint draws the new picture. The file is left as it was,
// and callers set it apart with setFile.
void ImageBox::setPicture(Picture picture)
{
    picture_ = std::move(picture);
    rendered_.reset();
    update();
}

void ImageBox::clearPicture()
{
    picture_.reset();
    file_.clear();
    rendered_.reset();
    update();
}

// The frame is drawn first. The picture is then stretched over the contents rectangle, inside the
// border, to fill it whatever its own proportions.
void ImageBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    if (!picture_ || area.isEmpty())
        return;
    // Rendered once per size: a metafile is not played again for every paint.
    const QImage& shown =
        rendered_.image(*picture_, area.size(), QRectF(QPointF(0, 0), QSizeF(area.size())), devicePixelRatioF());
    QPainter p(this);
    p.drawImage(area.topLeft(), shown);
}

// The picture and the file are copied into the action when the menu is made, so Copy gives what
// was on view then even if the box changes before it is chosen. Copy is disabled when the box
// holds no picture.
QMenu* ImageBox::makeMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("openpic.menu"));
    // The picture as it is now: an animation's frame on view, not its first one.
    std::optional<Picture> shown = picture_;
    const QString file = file_;
    addPictureEntries(menu, {[shown, file]() -> QImage {
                                 return shown ? pictureAtOwnSize(*shown, file, screenMetrics().pixelsPerInch) : QImage();
                             },
                             file});
    menu->findChild<QAction*>(QStringLiteral("CopyPicture"))->setEnabled(shown.has_value());
    return menu;
}

void ImageBox::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The menu is owned here and deleted once exec returns.
    std::unique_ptr<QMenu> menu(makeMenu());
    menu->exec(event->globalPos());
}

}  // namespace fern
