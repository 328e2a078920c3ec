// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures in the forms Qt does not write, each written by its format's own library: tiled
// and stripped TIFF with a reduced copy in its chain, and animated WebP. The reduced decoders
// read every row layout these have, so the tests compare against them and the fuzzers start
// from them.
#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace fern::test {

// 8-bit RGB, or RGBA with unassociated alpha, deflated, in strips of seven rows or in 32 x 32
// tiles; a reduced copy, when given, follows the picture in the file's chain.
QByteArray tiffOf(const QImage& image, bool tiled, const QImage& reducedCopy = QImage(), bool alpha = true);

// An animation whose frames are the images given, each over the whole canvas: lossless, or
// lossy after the first frame when asked.
QByteArray animatedWebp(const std::vector<QImage>& frames, bool lossyAfterFirst = false);

// One still lossless frame, as libwebp writes it.
QByteArray losslessWebp(const QImage& image);

// A still WebP encoded by libwebp at its fastest: large noisy fixtures in little time.
QByteArray quickWebp(const QImage& image, bool lossless);

}  // namespace fern::test
