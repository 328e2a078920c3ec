// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The animation control `Avi1`: shows an AVI file's frames at the file's frame rate, looping
// from the first frame to the last. Opening decodes the first frame at once; later frames
// are decoded one per tick of a timer, so the window never waits for the whole file. A click
// reports itself (stop), a double-click too (play).

#include <QTimer>
#include <QWidget>
#include <memory>

namespace fern {

class AviDecoder;

class AviPlayer : public QWidget {
    Q_OBJECT
public:
    explicit AviPlayer(QWidget* parent = nullptr);
    ~AviPlayer() override;

    // Opens path, stopped, showing its first frame. Throws AppError when it cannot; the
    // player is then closed.
    void open(const QString& path);
    void close();
    bool isOpen() const { return decoder_ != nullptr; }
    void play();
    void stop();
    bool isPlaying() const { return timer_.isActive(); }
    // The frame on view (null when closed) and its number, from 0.
    QImage frame() const;
    int frameIndex() const;

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void tick();

    std::unique_ptr<AviDecoder> decoder_;
    QTimer timer_;
};

}  // namespace fern
