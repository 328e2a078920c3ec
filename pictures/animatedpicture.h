// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture file of more than one frame (GIF, animated WebP and PNG), read frame after frame as it is
// shown: only the frame on view is held, so a file of thousands of frames opens at once and
// takes the memory of one. Looping follows the file: at the end of a pass the reader starts
// again from the first frame while passes remain. A frame that cannot be decoded ends the
// animation on the last good frame; nothing is reported, the picture simply stands still.
//
// This class only sequences frames and says how long each stays; whoever shows them owns the
// timer.

#include <QFile>
#include <QImage>
#include <QString>
#include <memory>

namespace fern {

class AnimatedPicture {
public:
    // Browsers show a frame no shorter than this; a delay of 0 (or 10) would race otherwise.
    static constexpr int kMinDelayMs = 20;
    static int clampedDelay(int delayMs) { return delayMs < kMinDelayMs ? kMinDelayMs : delayMs; }

    // Opens path and decodes its first frame. isValid() is false when the file is not an
    // animation of more than one frame or its first frame cannot be decoded.
    explicit AnimatedPicture(const QString& path);
    ~AnimatedPicture();
    AnimatedPicture(const AnimatedPicture&) = delete;
    AnimatedPicture& operator=(const AnimatedPicture&) = delete;

    // True when the file at path holds more than one frame of a format read here, judged by
    // its header and frame count without decoding a pixel.
    static bool isAnimation(const QString& path);

    bool isValid() const { return !frame_.isNull(); }
    // The frame on view and its number, counted from 1 within the pass.
    const QImage& frame() const { return frame_; }
    int frameNumber() const { return number_; }
    int frameCount() const { return count_; }
    // How long the frame on view stays, clamped to the minimum.
    int delayMs() const { return delay_; }
    // Passes after the first the file asks for: -1 for ever, 0 none.
    int loopCount() const { return loops_; }
    // Playing has ended: the last pass is over, or a frame was damaged.
    bool ended() const { return ended_; }
    bool damaged() const { return damaged_; }

    // Shows the next frame, starting the next pass when the file loops. False (and nothing
    // changes on view) when the animation has ended.
    bool advance();
    // Steps one frame forward whatever the loop count says; past the last frame there is
    // none, and false comes back with the frame on view kept.
    bool step();
    // Back to frame 1 with every pass ahead again (what a new play starts from). A damaged
    // file plays again up to its damage.
    bool rewind();

    class Source;  // the reader of one format

private:
    bool openReader();
    bool readNext();

    QFile file_;
    std::unique_ptr<Source> reader_;
    QImage frame_;
    int number_ = 0;
    int count_ = 0;
    int delay_ = kMinDelayMs;
    int loops_ = 0;
    int passesDone_ = 0;
    bool ended_ = false;
    bool damaged_ = false;
};

}  // namespace fern
