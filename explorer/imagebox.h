// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An image box with a single border that stretches its picture over itself (`openpic`). Its
// right-click pop-up copies the picture or opens its file with the desktop's application.

#include "picture.h"
#include "renderedpicture.h"

#include <QFrame>
#include <optional>

class QMenu;

namespace fern {

class ImageBox : public QFrame {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    void setPicture(Picture picture);
    void clearPicture();
    const std::optional<Picture>& picture() const { return picture_; }
    // The file the picture came from, for the pop-up; empty when it shows no file's picture.
    void setFile(const QString& path) { file_ = path; }
    const QString& file() const { return file_; }
    // The right-click pop-up; the caller owns it.
    QMenu* makeMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::optional<Picture> picture_;
    RenderedPicture rendered_;
    QString file_;
};

}  // namespace fern
