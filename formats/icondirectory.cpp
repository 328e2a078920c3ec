// SPDX-License-Identifier: GPL-3.0-or-later
#include "icondirectory.h"

#include "dibheader.h"

#include <algorithm>
#include <cstdlib>

namespace fern {

bool isPngStream(ByteView data) { return data.startsWith("\x89PNG\r\n\x1a\n", 8); }

StoredIconDirFields storedIconDirFields(ByteView dir, uint64_t at)
{
    const unsigned char* d = dir.data() + at;
    StoredIconDirFields f;
    f.width = d[0];
    f.height = d[1];
    f.colorCount = d[2];
    f.reserved = d[3];
    f.planes = dir.le16(size_t(at) + 4);
    f.bitCount = dir.le16(size_t(at) + 6);
    f.bytes = dir.le32(size_t(at) + 8);
    return f;
}

IconDirEntry iconDirEntryFrom(const StoredIconDirFields& stored, bool cursor)
{
    IconDirEntry e;
    // A stored 0 stands for 256, which a byte cannot hold.
    e.width = stored.width ? stored.width : 256;
    e.height = stored.height ? stored.height : 256;
    e.colorCount = stored.colorCount;
    // A cursor keeps its hot spot in the two words an icon uses for planes and depth, so a
    // cursor's bitCount stays 0 until an image header fills it.
    if (cursor) {
        e.hotspotX = stored.planes;
        e.hotspotY = stored.bitCount;
    } else {
        e.bitCount = stored.bitCount;
    }
    e.bytes = stored.bytes;
    return e;
}

std::optional<std::vector<IconDirEntry>> readIconDirectory(ByteView file)
{
    auto reserved = file.u16(0), type = file.u16(2), count = file.u16(4);
    // Reserved must be 0, the type 1 (icon) or 2 (cursor), and at least one entry must be listed.
    if (!reserved || *reserved != 0 || !type || (*type != 1 && *type != 2) || !count || *count == 0)
        return std::nullopt;
    std::vector<IconDirEntry> entries;
    for (unsigned i = 0; i < *count; ++i) {
        uint64_t at = 6 + uint64_t(i) * 16;
        if (!file.has(at, 16))
            break;
        IconDirEntry e = iconDirEntryFrom(storedIconDirFields(file, at), *type == 2);
        e.offset = file.le32(size_t(at) + 12);
        // An entry with no bytes, or whose image runs past the end of the file, is skipped, not
        // failed.
        if (e.bytes == 0 || !file.has(e.offset, e.bytes))
            continue;
        // The directory's depth is often 0 or wrong, and so is its size: cursors taken from
        // libraries say half their height, and a byte cannot say more than 256. The image's
        // own header is the truth.
        if (!takeImageHeader(e, file.sub(e.offset, e.bytes)))
            continue;
        entries.push_back(e);
    }
    if (entries.empty())
        return std::nullopt;
    return entries;
}

bool takeImageHeader(IconDirEntry& entry, ByteView image)
{
    const std::optional<IconDirEntry> peek = peekIconImage(image);
    if (!peek)
        return false;
    entry.bitCount = peek->bitCount;
    entry.width = peek->width;
    entry.height = peek->height;
    return true;
}

int chooseIconEntry(const std::vector<IconDirEntry>& entries)
{
    int best = -1;
    // Gives -1 for an empty list. The distance from 32 x 32 decides first, then the higher depth,
    // then the wider image, and on a full tie the earlier entry stays. Example: 16 x 16 and 48 x
    // 48 are both 32 away, so the deeper one wins, and at equal depth the 48.
    auto distance = [](const IconDirEntry& e) { return std::abs(e.width - 32) + std::abs(e.height - 32); };
    for (int i = 0; i < int(entries.size()); ++i) {
        const IconDirEntry& e = entries[size_t(i)];
        if (best < 0) {
            best = i;
            continue;
        }
        const IconDirEntry& b = entries[size_t(best)];
        int de = distance(e), db = distance(b);
        if (de < db || (de == db && e.bitCount > b.bitCount) ||
            (de == db && e.bitCount == b.bitCount && e.width > b.width))
            best = i;
    }
    return best;
}

std::optional<IconDirEntry> peekIconImage(ByteView data)
{
    IconDirEntry e;
    if (isPngStream(data)) {
        // The big-endian width sits at byte 16 and the height at byte 20 of a PNG. Both are capped
        // at 2 to the power 20 to fit an int, and the depth is given as 32 whatever the stream
        // stores.
        auto w = data.be32(16), h = data.be32(20);
        if (!w || !h)
            return std::nullopt;
        e.width = int(std::min<uint32_t>(*w, 1u << 20));
        e.height = int(std::min<uint32_t>(*h, 1u << 20));
        e.bitCount = 32;
        return e;
    }
    auto info = peekDibHeader(data, true);
    if (!info)
        return std::nullopt;
    e.width = info->width;
    e.height = info->height;
    e.bitCount = info->bitCount;
    return e;
}

}  // namespace fern
