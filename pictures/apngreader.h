// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Animated PNG (APNG), which Qt's PNG plugin reads as a still picture. The chunks are indexed
// once, without inflating any; each frame is then made into a PNG of its own (the file's
// header chunks, its data as IDAT) for Qt to decode, and composed over the canvas with the
// frame's blend and dispose rules. Only the canvas and the frame being composed are held.

#include <QImage>
#include <QIODevice>
#include <cstdint>
#include <vector>

namespace fern {

class ApngReader {
public:
    // Reads the chunk index of device (positioned anywhere; it is read from the start).
    explicit ApngReader(QIODevice* device);

    // An APNG whose chunks make sense: an animation control chunk and at least one frame.
    bool isAnimation() const { return valid_; }
    QSize size() const { return size_; }
    int imageCount() const { return int(frames_.size()); }
    // As Qt counts: passes after the first, -1 for ever.
    int loopCount() const { return plays_ == 0 ? -1 : int(plays_) - 1; }
    // The next frame composed on the canvas; a null image when it cannot be decoded or there
    // are no more.
    QImage read();
    // The delay of the frame read last, in milliseconds.
    int nextImageDelay() const { return delayMs_; }

private:
    struct Piece {
        qint64 offset;  // of the pixel data inside the file
        qint64 length;
    };
    struct Frame {
        uint32_t width = 0, height = 0, x = 0, y = 0;
        int delayMs = 0;
        uint8_t dispose = 0, blend = 0;
        std::vector<Piece> data;
    };
    bool index();
    QByteArray framePng(const Frame& f);

    QIODevice* device_;
    bool valid_ = false;
    QSize size_;
    uint32_t plays_ = 0;
    QByteArray ihdr_;     // the header's data
    QByteArray shared_;   // the chunks every frame's PNG needs (palette, transparency, colour)
    std::vector<Frame> frames_;
    size_t next_ = 0;
    QImage canvas_;
    int delayMs_ = 0;
};

}  // namespace fern
