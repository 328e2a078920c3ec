#pragma once
// ICO and CUR files, and the icon images stored as resources: the directory, the choice of
// the entry to show, and the decoding of DIB and PNG entries.

#include "bytereader.h"
#include "iconimage.h"

#include <optional>
#include <vector>

namespace fern {

struct IconDirEntry {
    int width = 0, height = 0;  // 0 in the directory means 256
    int bitCount = 0;
    int colorCount = 0;
    uint32_t bytes = 0;
    uint32_t offset = 0;  // file offset (ICO/CUR) or resource id (group directories)
    QPoint hotspot;
};

// The directory of an ICO (type 1) or CUR (type 2) file; nullopt when it is not one or no
// entry lies within the file.
std::optional<std::vector<IconDirEntry>> readIconDirectory(ByteView file);

// The entry to show: the best 32 x 32 one (highest depth), else the nearest size.
int chooseIconEntry(const std::vector<IconDirEntry>& entries);

// One stored image (a DIB with its AND mask, or a PNG stream).
std::optional<IconImage> decodeIconImage(ByteView data);

// The chosen image of an ICO or CUR file.
std::optional<IconImage> readIcoFile(ByteView file);

// Width, height and depth of a stored image without decoding its pixels.
std::optional<IconDirEntry> peekIconImage(ByteView data);

}  // namespace fern
