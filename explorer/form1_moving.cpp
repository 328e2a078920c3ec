// SPDX-License-Identifier: GPL-3.0-or-later
// Animated pictures (GIF, WebP of more than one frame) in the scaled preview. They play as
// soon as they are picked, with their own delays and loop count, and take the animated
// cursor's "Go!" button: "Stop" while playing, a frame number while stepping, "Go!" when
// idle. The frame number goes to `pwidth` once the user plays or steps; a picture that only
// plays by itself keeps its width and height there. Frames are decoded as they come due.

#include "form1.h"

#include "animatedpicture.h"
#include "imagebox.h"
#include "picture.h"
#include "statuspanels.h"

#include <QPushButton>
#include <QTimer>

namespace fern {

void Form1::startMovingPicture()
{
    stopMovingPicture();
    if (!AnimatedPicture::isAnimation(picname))
        return;
    auto moving = std::make_unique<AnimatedPicture>(picname);
    if (!moving->isValid())
        return;
    moving_ = std::move(moving);
    if (!frameTimer_) {
        frameTimer_ = new QTimer(this);
        frameTimer_->setSingleShot(true);
        connect(frameTimer_, &QTimer::timeout, this, &Form1::movingFrameDue);
    }
    showMovingFrame();
    // During a slide show the picture is shown, not played, as an AVI file is.
    if (autoBtn->text() != QStringLiteral("Auto"))
        return;
    // "Go!" goes where "Auto" begins; "Auto" (and "Make Icon" beside it) keep the rest.
    gobtn->move(autoBtn->x(), autoBtn->y());
    autoBtn->setGeometry(autoBtn->x() + gobtn->width(), autoBtn->y(), autoBtn->width() - gobtn->width(),
                         autoBtn->height());
    gobtn->show();
    playMoving();
}

void Form1::stopMovingPicture()
{
    if (frameTimer_)
        frameTimer_->stop();
    moving_.reset();
    frameNumbersShown_ = false;
}

void Form1::showMovingFrame()
{
    const auto& shown = openpic->picture();
    const QSize himetric = shown ? shown->himetric() : QSize();
    openpic->setPicture(Picture::fromBitmap(moving_->frame().convertToFormat(QImage::Format_ARGB32), himetric));
    if (frameNumbersShown_) {
        StatusBar1->setText(4, QString::number(moving_->frameNumber()));
        StatusBar1->setToolTip(4, QStringLiteral("Frame number"));
    }
}

void Form1::playMoving()
{
    gobtn->setText(QStringLiteral("Stop"));
    gobtn->setToolTip(QStringLiteral("Stop ANI"));
    frameTimer_->start(moving_->delayMs());
}

void Form1::movingFrameDue()
{
    // A stop may come between the timer's firing and this call.
    if (!moving_ || gobtn->text() != u"Stop")
        return;
    if (!moving_->advance()) {
        // The last pass is over, or a frame is damaged: the frame on view stays, idle.
        gobtn->setText(QStringLiteral("Go!"));
        gobtn->setToolTip(QStringLiteral("Play ANI"));
        return;
    }
    showMovingFrame();
    frameTimer_->start(moving_->delayMs());
}

void Form1::movingGobtn_Click()
{
    const QString caption = gobtn->text();
    frameNumbersShown_ = true;
    if (caption == u"Stop") {
        frameTimer_->stop();
        const QString f = QString::number(moving_->frameNumber());
        gobtn->setText(f);
        gobtn->setToolTip(QStringLiteral("Next Frame"));
        StatusBar1->setText(4, f);
        StatusBar1->setToolTip(4, QStringLiteral("Frame number"));
        return;
    }
    if (caption == u"Go!") {
        // A play that has ended starts again from the first frame.
        if (moving_->ended() && !moving_->rewind())
            return;
        showMovingFrame();
        playMoving();
        return;
    }
    // Stepping: one frame on; past the last (or at a damaged one) back to frame 1, idle.
    if (moving_->step()) {
        showMovingFrame();
        gobtn->setText(QString::number(moving_->frameNumber()));
        gobtn->setToolTip(QStringLiteral("Next frame"));
        return;
    }
    if (moving_->rewind())
        showMovingFrame();
    StatusBar1->setText(4, QStringLiteral("1"));
    gobtn->setText(QStringLiteral("Go!"));
    gobtn->setToolTip(QStringLiteral("Play ANI"));
}

}  // namespace fern
