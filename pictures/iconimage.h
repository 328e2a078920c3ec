// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An icon as the drawing routines see it: a colour image plus an AND mask, and for
// animated cursors a sequence of such frames with their display rates.

#include <QImage>
#include <QPoint>
#include <vector>

namespace fern {

struct IconImage {
    QImage color;  // ARGB32, not premultiplied; alpha is 255 throughout unless hasAlpha
    QImage mask;   // Grayscale8 of the same size: 255 where the AND mask is set (transparent)
    bool hasAlpha = false;
    int bitCount = 0;
    QPoint hotspot;  // cursors only

    bool isNull() const { return color.isNull(); }
    int width() const { return color.width(); }
    int height() const { return color.height(); }
};

struct Icon {
    std::vector<IconImage> frames;  // one for a plain icon or cursor
    std::vector<int> sequence;      // step -> frame; empty means step i shows frame i
    std::vector<int> rates;         // per step, in 1/60 s; empty when the file gave none
    int defaultRate = 0;
    bool animated = false;

    int stepCount() const { return sequence.empty() ? int(frames.size()) : int(sequence.size()); }
    // The frame a step shows, or nullptr when the step is past the last one.
    const IconImage* frameForStep(int step) const;
    const IconImage& first() const { return frames.front(); }
};

// An AND mask from an ARGB image's alpha: set where the pixel is fully transparent.
QImage maskFromAlpha(const QImage& argb);

// An icon image made opaque from a picture: colour as given, no pixel masked.
IconImage opaqueIconImage(const QImage& picture);

}  // namespace fern
