// SPDX-License-Identifier: GPL-3.0-or-later
#include "aviplayer.h"

#include "avidecoder.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>

namespace fern {

AviPlayer::AviPlayer(QWidget* parent) : QWidget(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AviPlayer::tick);
}

AviPlayer::~AviPlayer() = default;

void AviPlayer::open(const QString& path)
{
    close();
    decoder_ = std::make_unique<AviDecoder>(path);
    update();
}

void AviPlayer::close()
{
    timer_.stop();
    decoder_.reset();
    update();
}

void AviPlayer::play()
{
    if (decoder_)
        timer_.start(decoder_->frameIntervalMs());
}

void AviPlayer::stop() { timer_.stop(); }

QImage AviPlayer::frame() const { return decoder_ ? decoder_->frame() : QImage(); }

int AviPlayer::frameIndex() const { return decoder_ ? decoder_->frameIndex() : -1; }

void AviPlayer::tick()
{
    if (!decoder_) {
        timer_.stop();
        return;
    }
    if (!isVisible())
        return;  // a minimised window: the animation waits where it is
    if (!decoder_->next()) {
        timer_.stop();  // nothing decodes any more; the last good frame stays
        return;
    }
    update();
}

void AviPlayer::paintEvent(QPaintEvent*)
{
    if (!decoder_)
        return;
    const QImage& f = decoder_->frame();
    if (f.isNull())
        return;
    // The frame at its own size in the middle; shrunk, keeping its shape, when it is larger.
    QSize size = f.size();
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, size != f.size());
    p.drawImage(target, f);
}

void AviPlayer::hideEvent(QHideEvent* event)
{
    // Hidden by the program (the next preview): stopped. Hidden with its minimised window: the
    // timer goes on and the ticks wait.
    if (!event->spontaneous())
        stop();
    QWidget::hideEvent(event);
}

void AviPlayer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QWidget::mousePressEvent(event);
}

void AviPlayer::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Not passed on: the base class turns a double-click into a second press, whose click
    // would stop the animation that the double-click has just started.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    event->accept();
}

}  // namespace fern
