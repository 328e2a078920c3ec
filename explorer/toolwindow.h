// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tool window `picformmdi`: a frame holding the actual-size viewers as child windows,
// with a "Viewers" menu that lists them.

#include <QMainWindow>
#include <QMargins>

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace fern {

class ToolWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget* parent = nullptr);
    QMdiArea* area() const { return area_; }
    // Shows the tool window and viewer, puts the viewer in front of the other viewers and
    // gives it the focus, as a viewer that was hidden behind another must come forward.
    void bringToFront(QMdiSubWindow* viewer);
    // Places the window so that its outer frame fills frame (pixels). Until the window manager
    // has framed this window, standIn stands in for its frame (the main window's: the same
    // window manager frames both); the main window places it again once the frame is known.
    void placeFrame(const QRect& frame, const QMargins& standIn);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillViewersMenu();

    QMdiArea* area_;
    QMenu* viewers_;
    QMargins placedWith_;  // the frame the last placement assumed
};

}  // namespace fern
