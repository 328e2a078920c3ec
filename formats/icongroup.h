// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The images of one icon as they are stored: every entry of an executable's icon group, of an
// ICO or CUR file, or of an animated cursor's first frame, with the directory's own fields, so
// that a group can be listed entry by entry and written out as an ICO file that holds its
// images byte for byte. Free of Qt: the small front end lists entries too.

#include "bytereader.h"
#include "exeresources.h"

#include <optional>
#include <string>
#include <vector>

namespace fern {

struct IconGroupEntry {
    // The directory's fields as stored. A cursor's hotspot gives way to one plane and the
    // image's own depth, as an icon's directory holds them.
    uint8_t width = 0, height = 0, colorCount = 0, reserved = 0;
    uint16_t planes = 0, bitCount = 0;
    ByteView image;
    // From the image's own header, which is the truth where the directory differs. A PNG's
    // depth is its bits per pixel (sample depth times samples), so an 8-bit grey and alpha
    // image is 16.
    int imageWidth = 0, imageHeight = 0, depth = 0;
    bool png = false;

    int side() const { return imageWidth > imageHeight ? imageWidth : imageHeight; }
};

struct IconGroup {
    std::vector<IconGroupEntry> entries;
    // Entries the directory names whose image is not in the file or has no readable header.
    int missing = 0;
};

class IconGroupReader {
public:
    // Over bytes that outlive this object.
    explicit IconGroupReader(ByteView file);

    // Icons as IconFile counts them: groups of an executable, 1 for an ICO, CUR or ANI file
    // with a readable image, 0 otherwise.
    int count() const { return count_; }
    // nullopt when the icon's directory cannot be read or names no readable image.
    std::optional<IconGroup> group(int index) const;
    // Whether the file is made to hold icons (an ICO, CUR or ANI file, by its first bytes),
    // so that holding none means it is damaged; an executable may hold none by design.
    bool isIconFile() const { return iconFile_; }

private:
    ByteView file_;
    std::optional<ExeResources> exe_;
    int count_ = 0;
    bool iconFile_ = false;
};

// The entry that serves a picture of size pixels best: the smallest at least that big, else
// the largest; among equal sizes the deepest colour, then the first. -1 when there is none.
int entryForSize(const std::vector<IconGroupEntry>& entries, int size);
// The largest entry, the deepest colour among equal sizes; -1 when there is none.
int largestEntry(const std::vector<IconGroupEntry>& entries);

// An ICO file of the entries: their directory fields and images as they are.
std::string icoFileOf(const std::vector<IconGroupEntry>& entries);

}  // namespace fern
