// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ICO and CUR files and the icon images stored as resources: decoding of DIB and PNG
// entries (the directory and the choice of entry are in icondirectory.h).

#include "bytereader.h"
#include "icondirectory.h"
#include "iconimage.h"

#include <optional>
#include <vector>

namespace fern {

// One stored image (a DIB with its AND mask, or a PNG stream).
std::optional<IconImage> decodeIconImage(ByteView data);

class IconTries;

// The chosen image of an ICO or CUR file. tries: shared by the frames of an animated cursor,
// so that they are held to one budget.
std::optional<IconImage> readIcoFile(ByteView file);
std::optional<IconImage> readIcoFile(ByteView file, IconTries& tries);

}  // namespace fern
