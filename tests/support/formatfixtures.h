// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures in today's formats for the tests: bitmaps written by Qt's own writers (PNG, WebP,
// TIFF, JPEG) and SVG drawings written by hand, plus the damaged variants of each that the
// readers must refuse.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace fern::test {

// img in a Qt image format ("png", "webp", "tiff", "jpeg"); quality 100 makes WebP lossless.
QByteArray encodeWithQt(const QImage& img, const char* format, int quality = 100);

// A WebP file whose extended header (VP8X) claims a canvas of w x h around the image of webp.
QByteArray webpClaimingCanvas(const QByteArray& webp, int w, int h);

// An SVG document of the given view box and body, with the SVG and XLink namespaces.
QByteArray makeSvg(const QString& viewBox, const QString& body, const QString& rootAttributes = QString());

// An image of distinct noise that no encoder squeezes small: its files are long enough to cut.
QImage noiseImage(int w, int h);

}  // namespace fern::test
