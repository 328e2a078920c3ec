// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directory of ICO and CUR files and of icon groups: entries, the choice of the entry
// to show, and an image's size and depth read from its header. Free of Qt, so that listing
// icons needs nothing but the C++ library.

#include "bytereader.h"

#include <optional>
#include <vector>

namespace fern {

struct IconDirEntry {
    int width = 0, height = 0;  // 0 in the directory means 256
    int bitCount = 0;
    int colorCount = 0;
    uint32_t bytes = 0;
    uint32_t offset = 0;  // file offset (ICO/CUR) or resource id (group directories)
    int hotspotX = 0, hotspotY = 0;
};

bool isPngStream(ByteView data);

// The directory of an ICO (type 1) or CUR (type 2) file; nullopt when it is not one or no
// entry lies within the file with a readable header. Sizes and depths are the images' own.
std::optional<std::vector<IconDirEntry>> readIconDirectory(ByteView file);

// The entry to show: the best 32 x 32 one (highest depth), else the nearest size.
int chooseIconEntry(const std::vector<IconDirEntry>& entries);

// Width, height and depth of a stored image (DIB or PNG) without decoding its pixels.
std::optional<IconDirEntry> peekIconImage(ByteView data);

}  // namespace fern
