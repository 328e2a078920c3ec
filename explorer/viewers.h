// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The actual-size viewers, child windows of the tool window: the graphic viewer `picform`
// (a picture at its own size, or icons drawn onto a surface that keeps its drawing) and the
// text viewer `txtform` (one rich-text box, `RTFBox1`, filling it).

#include "backgroundpicture.h"
#include "picture.h"
#include "surface.h"

#include <QMdiSubWindow>

class QMenu;
#include <optional>

namespace fern {

class PictureCanvas;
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
    const std::optional<Picture>& picture() const;
    // The file on view, for the pop-up's Open entry; the picture-setting calls with a path
    // set it, clearPicture() forgets it.
    void setFile(const QString& path) { file_ = path; }
    const QString& file() const { return file_; }

    PictureCanvas* canvas() const { return canvas_; }
    // The right-click pop-up: the zoom commands, Copy Picture and Open With Default
    // Application. The caller owns it.
    QMenu* makeMenu();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showZoomInCaption();

    Surface surface_;
    PictureCanvas* canvas_;
    BackgroundPicture full_;
    QString file_;
    // The caption as last set from outside; the zoom, when not 100%, follows it.
    QString caption_;
    bool captioning_ = false;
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
