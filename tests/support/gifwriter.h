// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small GIF89a writer for test fixtures: Qt reads GIF but cannot write it. It writes a
// global palette, an optional NETSCAPE2.0 loop extension and, for each frame, a graphic
// control extension with the frame's delay followed by its LZW-compressed pixels.

#include <QByteArray>
#include <QRect>
#include <QRgb>
#include <QVector>
#include <optional>
#include <vector>

namespace fern::test {

struct GifFrame {
    QRect rect;          // where the frame's pixels go on the logical screen
    QByteArray indices;  // rect.width() * rect.height() palette indices, row by row
    int delayCs = 0;     // delay after the frame, in hundredths of a second
};

// The logical screen is screen; palette holds at most 256 colours. loops: the NETSCAPE loop
// count (0 = for ever); no extension when nullopt.
QByteArray makeGif(QSize screen, const QVector<QRgb>& palette, const std::vector<GifFrame>& frames,
                   std::optional<int> loops);

// A frame that fills rect with one palette index.
GifFrame solidGifFrame(QRect rect, int index, int delayCs);

}  // namespace fern::test
