// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One of the editor's picture areas: a surface in a plain sunken frame of two pixels,
// addressed in image units (0 to 32 across the drawing area). It reports mouse events in
// those units and can show a picture over its drawing on the screen only (the paste preview).

#include "surface.h"

#include <QFrame>
#include <QImage>

namespace fern::editor {

class PictureArea : public QFrame {
    Q_OBJECT
public:
    // Shows `surface` (not owned) in a drawing area of side x side pixels.
    PictureArea(Surface* surface, int side, QWidget* parent = nullptr);

    Surface& surface() { return *surface_; }
    void setSurface(Surface* surface);
    void setOverlay(const QImage& overlay, QPoint at);
    int side() const { return side_; }
    // Units of a position in widget pixels.
    QPointF unitsAt(QPointF widgetPos) const;

signals:
    void mousePressed(QPointF units, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouseMoved(QPointF units);
    void mouseReleased(QPointF units, Qt::MouseButton button);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Surface* surface_;
    int side_;
    QImage overlay_;
    QPoint overlayAt_;
};

}  // namespace fern::editor
