// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture box that keeps its drawing: a widget showing a Surface (the icon box
// `dllpicbox`). A click reports itself; the border takes two pixels on each side.

#include "surface.h"

#include <QFrame>

namespace fern {

class SurfaceBox : public QFrame {
    Q_OBJECT
public:
    explicit SurfaceBox(QWidget* parent = nullptr);

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }
    // The drawing area inside the border, in pixels.
    QSize innerSize() const;
    // Clears the drawing to the background colour, sized to the inner area.
    void clearDrawing(QRgb background);
    void refresh() { update(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Surface surface_;
};

}  // namespace fern
