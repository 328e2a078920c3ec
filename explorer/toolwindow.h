#pragma once
// The tool window `picformmdi`: a frame holding the actual-size viewers as child windows,
// with a "Viewers" menu that lists them.

#include <QMainWindow>

class QMdiArea;
class QMenu;

namespace fern {

class ToolWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget* parent = nullptr);
    QMdiArea* area() const { return area_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillViewersMenu();

    QMdiArea* area_;
    QMenu* viewers_;
};

}  // namespace fern
