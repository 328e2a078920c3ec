// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Thumbnails for file managers: one image of at most size x size pixels, keeping the aspect,
// for every kind of file the program reads. Icons give the entry that looks best at the size
// rather than the one the icon box shows: of the first icon group of an executable or library
// (PE or 16-bit NE) and of an ICO or CUR file, the smallest entry at least that big with the
// deepest colour (else the largest), PNG entries included; of an animated cursor, its first
// frame. Drawings (metafiles, SVG) are played at the size; bitmaps are decoded at
// a reduced scale where their format allows, and never scaled up.

#include "bytereader.h"
#include "quickthumbnail.h"

#include <QImage>
#include <QString>

namespace fern {

// Throws AppError: the file's own error when it cannot be read, 481 when it holds neither
// an icon nor a picture. size is 1 to kMaxThumbnailSize.
QImage makeThumbnail(const QString& path, int size);

// Whether the thumbnail of a file that begins with head may play a drawing, whose text needs
// fonts and so a GUI application. False only for the signatures of bitmaps and icon
// containers, which can never be drawings: their thumbnails start without a GUI, quicker.
bool thumbnailMayDrawText(ByteView head);

}  // namespace fern
