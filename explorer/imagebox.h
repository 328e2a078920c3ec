#pragma once
// An image box with a single border that stretches its picture over itself (`openpic`).

#include "picture.h"
#include "renderedpicture.h"

#include <QFrame>
#include <optional>

namespace fern {

class ImageBox : public QFrame {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    void setPicture(Picture picture);
    void clearPicture();
    const std::optional<Picture>& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Picture> picture_;
    RenderedPicture rendered_;
};

}  // namespace fern
