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

// The twelve bytes that open an entry of an icon directory as stored, alike in an ICO or CUR
// file's 16-byte entries (a file offset follows) and a group resource's 14-byte ones (an icon
// resource id follows).
struct StoredIconDirFields {
    uint8_t width = 0, height = 0, colorCount = 0, reserved = 0;
    uint16_t planes = 0, bitCount = 0;  // a cursor's hot spot, x and y
    uint32_t bytes = 0;
};
// at must leave twelve bytes in dir.
StoredIconDirFields storedIconDirFields(ByteView dir, uint64_t at);
// The fields as an entry: 0 meaning 256, and a cursor's hot spot where an icon keeps its depth.
IconDirEntry iconDirEntryFrom(const StoredIconDirFields& stored, bool cursor);

// The directory of an ICO (type 1) or CUR (type 2) file; nullopt when it is not one or no
// entry lies within the file with a readable header. Sizes and depths are the images' own.
std::optional<std::vector<IconDirEntry>> readIconDirectory(ByteView file);

// The entry to show: the best 32 x 32 one (highest depth), else the nearest size.
int chooseIconEntry(const std::vector<IconDirEntry>& entries);

// Width, height and depth of a stored image (DIB or PNG) without decoding its pixels.
std::optional<IconDirEntry> peekIconImage(ByteView data);
// The entry's width, height and depth made the image's own; false when its header cannot be
// read, and the entry is left as it was.
bool takeImageHeader(IconDirEntry& entry, ByteView image);

}  // namespace fern
