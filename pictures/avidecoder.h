// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Frames of an AVI animation, decoded with FFmpeg's libraries. Opening reads the file's
// header and decodes the first frame; every further frame is decoded on request, and the
// end of the file wraps round to the first frame. Only the AVI container is accepted, read
// from the local file alone, whatever the name or the bytes suggest.

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace fern {

class AviDecoder {
public:
    // Throws AppError: 53 or another file error when the file cannot be read, 481 when it is
    // not an AVI file with a video stream that decodes.
    explicit AviDecoder(const QString& path);
    ~AviDecoder();
    AviDecoder(const AviDecoder&) = delete;
    AviDecoder& operator=(const AviDecoder&) = delete;

    QSize frameSize() const;
    // The time one frame stays on view, from the file's frame rate (bounded to 10 ms .. 5 s).
    int frameIntervalMs() const;
    // The frame last decoded, 32-bit RGB.
    const QImage& frame() const;
    // The number of the frame on view, counted from 0 at the first frame.
    int frameIndex() const;
    // Decodes the next frame, after the last one the first again. False when no frame can
    // be decoded any more (the frame on view stays).
    bool next();

private:
    struct State;
    std::unique_ptr<State> d;
};

}  // namespace fern
