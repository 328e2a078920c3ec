// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures embedded in RTF (\pict): PNG, JPEG, DIB and metafiles, decoded by our own picture
// readers and drawn once at the size the document gives them. A document may claim any size
// and hold any number of pictures, so the pixels kept for one picture, for the whole document,
// the pixels decoded on the way and the work of playing its metafiles are all bounded: past the bounds a picture is kept at a
// lower resolution (stretched when shown) or shows as an empty space of its size.

#include "gdiplayer.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>

namespace fern {

enum class RtfPictFormat { Unknown, Png, Jpeg, Emf, Wmf, Dib };

// What a \pict group says about its picture, and its data.
struct RtfPict {
    RtfPictFormat format = RtfPictFormat::Unknown;
    int width = 0, height = 0;          // \picw, \pich: pixels for bitmaps, HIMETRIC for metafiles
    int goalWidth = 0, goalHeight = 0;  // \picwgoal, \pichgoal: twips
    int scaleX = 100, scaleY = 100;     // \picscalex, \picscaley: percent
    QByteArray data;
};

// The size in pixels at 96 per inch at which the document shows a picture whose own size is
// natural (pixels at 96 per inch), at most kMaxShownSide a side, keeping the aspect.
QSize rtfPictShownSize(const RtfPict& pict, QSize natural);

class RtfPictures {
public:
    static constexpr int kMaxShownSide = 16384;
    static constexpr int64_t kPicturePixels = int64_t(4) * 1024 * 1024;    // kept for one picture
    static constexpr int64_t kDocumentPixels = int64_t(16) * 1024 * 1024;  // kept for all of them
    // Bitmaps decoded on the way: one photo's worth each, a few of them for all.
    static constexpr int64_t kDecodePicturePixels = int64_t(24) * 1024 * 1024;
    static constexpr int64_t kDecodePixels = int64_t(128) * 1024 * 1024;

    struct Shown {
        QImage image;  // null: over the bounds, an empty space
        QSize size;    // the size to show it at
    };
    // nullopt when the data is not a picture we read.
    std::optional<Shown> render(const RtfPict& pict);

private:
    int64_t keptLeft_ = kDocumentPixels;
    int64_t decodeLeft_ = kDecodePixels;
    PlayBudget playBudget_;
};

}  // namespace fern
