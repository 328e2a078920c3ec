#pragma once
// The tool window `picformmdi`: a frame holding the actual-size viewers as child windows,
// with a "Viewers" menu that lists them.

#include <QMainWindow>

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
    // Places the window so that its outer frame fills frame (pixels). Until the window system
    // has framed this window, decoration stands in for its frame size (the main window's: the
    // same window manager frames both); the main window places it again once it is known.
    void placeFrame(const QRect& frame, QSize decoration);
    // The size the frame adds, as last known; empty until the window has been framed.
    QSize frameSize() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillViewersMenu();

    QMdiArea* area_;
    QMenu* viewers_;
    QSize placedWith_;  // the frame size the last placement assumed
};

}  // namespace fern
