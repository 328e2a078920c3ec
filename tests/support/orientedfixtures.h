// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small picture of six coloured blocks stored on its side or mirrored, in the picture
// formats that record an EXIF orientation, and the check that an image shows it upright.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

namespace fern::test {

inline constexpr int kOrientedBlock = 16, kOrientedCols = 3, kOrientedRows = 2;  // stored 48 x 32

// The picture as stored, before any orientation is applied.
QImage orientedStoredImage();
// The stored picture as JPEG with an APP1 "Exif" block in either byte order, as lossless WebP
// with an "EXIF" chunk, and as TIFF whose first directory records the orientation.
QByteArray orientedJpeg(int orientation, bool bigEndian);
QByteArray orientedWebp(int orientation);
QByteArray orientedTiff(int orientation);
// Empty when img is the stored picture turned upright for orientation (its size, and every
// block's centre within a JPEG's error), else what is wrong.
QString uprightMismatch(const QImage& img, int orientation);

}  // namespace fern::test
