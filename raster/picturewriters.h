// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files the program writes: an icon as a one-image 32 x 32 ICO file (32-bit with alpha
// plus the AND mask), a surface's image as a 24-bit BMP file. Both are written atomically.

#include "iconimage.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace fern {

// The icon brought to 32 x 32 if it is not already.
QByteArray encodeIco(const IconImage& icon);
QByteArray encodeBmp24(const QImage& image);

void writeIcoFile(const IconImage& icon, const QString& path);
void writeBmpFile(const QImage& image, const QString& path);

}  // namespace fern
