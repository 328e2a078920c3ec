#pragma once
// The actual-size viewers, child windows of the tool window: the graphic viewer `picform`
// (a picture at its own size, or icons drawn onto a surface that keeps its drawing) and the
// text viewer `txtform` (one rich-text box, `RTFBox1`, filling it).

#include "backgroundpicture.h"
#include "picture.h"
#include "renderedpicture.h"
#include "surface.h"

#include <QMdiSubWindow>
#include <optional>

namespace fern {

class RichTextBox;

class GraphicViewer : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit GraphicViewer(QWidget* parent = nullptr);

    // Shows picture at its own size (the viewer's background picture).
    void setPicture(Picture picture);
    // The same for a picture that may be a reduced decode of the file at path: it is shown
    // at once, stretched to the picture's own size, while path decodes in full on a worker
    // (busy cursor over the viewer); the full picture then takes its place, unless another
    // picture was set or cleared meanwhile.
    void setPicture(Picture picture, const QString& path, double pixelsPerInch);
    // True while a full decode is awaited.
    bool decoding() const { return full_.pending(); }
    // Clears the picture and the drawing; the surface is made at least size pixels.
    void clearPicture(QSize size = QSize());
    Surface& surface() { return surface_; }
    // Resizes the viewer (title bar and border included) and, when that pushed its title
    // bar out of the tool window's area, moves it back in: its buttons stay in reach.
    void setOuterSize(QSize size);
    void refresh();
    const std::optional<Picture>& picture() const { return picture_; }

private:
    class Canvas;
    Canvas* canvas_;
    Surface surface_;
    std::optional<Picture> picture_;
    RenderedPicture rendered_;
    BackgroundPicture full_;
};

class TextViewer : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TextViewer(QWidget* parent = nullptr);
    RichTextBox* box() const { return box_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RichTextBox* box_;
};

// Clicks on the viewers end a running slide show by giving the file list the focus.
void viewerClicked();

}  // namespace fern
