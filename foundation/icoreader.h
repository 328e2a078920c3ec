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

// The chosen image of an ICO or CUR file.
std::optional<IconImage> readIcoFile(ByteView file);

}  // namespace fern
