// SPDX-License-Identifier: GPL-3.0-or-later
#include "icongroup.h"

#include "dibheader.h"
#include "icondirectory.h"
#include "riff.h"

namespace fern {

namespace {

// Bits per pixel of a PNG stream from its header, or 0.
int pngDepth(ByteView data)
{
    // The colour type at 25 gives the samples per pixel, which multiply the bit depth at 24.
    // Example: 8-bit RGBA gives 32, an 8-bit palette 8.
    auto bits = data.u8(24), type = data.u8(25);
    if (!bits || !type || !data.startsWith("IHDR", 4, 12))
        return 0;
    int samples = 0;
    switch (*type) {
    case 0: samples = 1; break;  // grey
    case 2: samples = 3; break;  // RGB
    case 3: samples = 1; break;  // palette indices
    case 4: samples = 2; break;  // grey and alpha
    case 6: samples = 4; break;  // RGBA
    default: return 0;
    }
    return *bits * samples;
}

// Fills the entry's header fields from its image; false when the image has none readable.
bool readImageHeader(IconGroupEntry& e)
{
    if (e.image.empty())
        return false;
    auto peek = peekIconImage(e.image);
    if (!peek)
        return false;
    e.imageWidth = peek->width;
    e.imageHeight = peek->height;
    // peekIconImage says 32 for every PNG, so a PNG's depth comes from pngDepth; an unknown colour
    // type makes the entry unreadable.
    e.png = isPngStream(e.image);
    e.depth = e.png ? pngDepth(e.image) : peek->bitCount;
    return !e.png || e.depth > 0;
}

// The directory's fields of an entry as stored; at must leave twelve bytes.
IconGroupEntry storedFields(ByteView dir, uint64_t at)
{
    // Fields are copied as stored, a 0 width staying 0, so that icoFileOf writes them back
    // unchanged.
    const StoredIconDirFields f = storedIconDirFields(dir, at);
    IconGroupEntry e;
    e.width = f.width;
    e.height = f.height;
    e.colorCount = f.colorCount;
    e.reserved = f.reserved;
    e.planes = f.planes;
    e.bitCount = f.bitCount;
    return e;
}

bool looksLikeIconDirectory(ByteView file)
{
    auto reserved = file.u16(0), type = file.u16(2), count = file.u16(4);
    return reserved && *reserved == 0 && type && (*type == 1 || *type == 2) && count && *count > 0;
}

// The directory of an ICO or CUR file, its images at the offsets it gives.
std::optional<IconGroup> icoGroup(ByteView file)
{
    if (!looksLikeIconDirectory(file))
        return std::nullopt;
    const bool cursor = file.le16(2) == 2;
    const unsigned count = file.le16(4);
    IconGroup g;
    for (unsigned i = 0; i < count; ++i) {
        const uint64_t at = 6 + uint64_t(i) * 16;
        if (!file.has(at, 16)) {
            // missing counts listed entries that could not be used: those past the end of the file
            // here, and those without a readable image below.
            g.missing += int(count - i);
            break;
        }
        IconGroupEntry e = storedFields(file, at);
        e.image = file.sub(file.le32(size_t(at) + 12), storedIconDirFields(file, at).bytes);
        if (!readImageHeader(e)) {
            ++g.missing;
            continue;
        }
        // A cursor's hot-spot words are overwritten with an icon's planes and depth, so that
        // icoFileOf's icon file can hold the entry; a PNG counts as 32 bits.
        if (cursor) {
            e.planes = 1;
            e.bitCount = uint16_t(e.png ? 32 : e.depth);
        }
        g.entries.push_back(e);
    }
    if (g.entries.empty())
        return std::nullopt;
    return g;
}

std::optional<IconGroup> aniGroup(ByteView file)
{
    std::optional<IconGroup> first;
    // The callback returns false once a frame reads as an ICO or CUR directory, and true
    // otherwise.
    forEachAniFrame(file, [&](ByteView frame) {
        first = icoGroup(frame);
        return !first;
    });
    return first;
}

}  // namespace

IconGroupReader::IconGroupReader(ByteView file) : file_(file)
{
    // An executable is tried first and counts its groups. Any other file holds one group, counted
    // only if it reads now, so count_ is 0 or 1.
    exe_ = ExeResources::open(file_);
    if (exe_) {
        count_ = exe_->groupCount();
        return;
    }
    iconFile_ = looksLikeIconDirectory(file_) || isAniFile(file_);
    if (looksLikeIconDirectory(file_))
        count_ = icoGroup(file_) ? 1 : 0;
    else if (isAniFile(file_))
        count_ = aniGroup(file_) ? 1 : 0;
}

std::optional<IconGroup> IconGroupReader::group(int index) const
{
    if (index < 0 || index >= count_)
        return std::nullopt;
    if (!exe_)
        return isAniFile(file_) ? aniGroup(file_) : icoGroup(file_);
    const ByteView dir = exe_->groupData(index);
    auto type = dir.u16(2), count = dir.u16(4);
    if (!type || *type != 1 || !count)
        return std::nullopt;
    IconGroup g;
    for (unsigned i = 0; i < *count; ++i) {
        const uint64_t at = 6 + uint64_t(i) * 14;
        if (!dir.has(at, 14)) {
            g.missing += int(*count - i);
            break;
        }
        IconGroupEntry e = storedFields(dir, at);
        e.image = exe_->iconData(dir.le16(size_t(at) + 12));
        // A 16-bit file stores lengths in whole alignment units: the directory tells the
        // image's own length within them.
        const uint32_t stored = storedIconDirFields(dir, at).bytes;
        // Example: an NE image of 0x2F0 bytes whose entry stores 0x2E8 is cut to 0x2E8. A stored
        // 0, or a size at least the image's, leaves it whole.
        if (stored > 0 && stored < e.image.size())
            e.image = e.image.sub(0, stored);
        if (!readImageHeader(e)) {
            ++g.missing;
            continue;
        }
        g.entries.push_back(e);
    }
    if (g.entries.empty())
        return std::nullopt;
    return g;
}

int entryForSize(const std::vector<IconGroupEntry>& entries, int size)
{
    int best = -1;
    for (int i = 0; i < int(entries.size()); ++i) {
        if (best < 0) {
            best = i;
            continue;
        }
        const IconGroupEntry &e = entries[size_t(i)], &b = entries[size_t(best)];
        const bool eFits = e.side() >= size, bFits = b.side() >= size;
        if (eFits != bFits) {
            if (eFits)
                best = i;
            continue;
        }
        // Both big enough: the smaller serves better; both too small: the larger.
        if (e.side() != b.side()) {
            // Example: for size 32, sides 16, 48 and 64 give the 48, and sides 16 and 24 give the
            // 24. Equal sides go to the greater depth, a full tie to the earlier entry; -1 for an
            // empty list.
            if (eFits ? e.side() < b.side() : e.side() > b.side())
                best = i;
            continue;
        }
        if (e.depth > b.depth)
            best = i;
    }
    return best;
}

int largestEntry(const std::vector<IconGroupEntry>& entries)
{
    int best = -1;
    for (int i = 0; i < int(entries.size()); ++i) {
        const IconGroupEntry& e = entries[size_t(i)];
        // The greatest side wins and ties go to the greater depth; a full tie keeps the earlier
        // entry.
        if (best < 0 || e.side() > entries[size_t(best)].side() ||
            (e.side() == entries[size_t(best)].side() && e.depth > entries[size_t(best)].depth))
            best = i;
    }
    return best;
}

std::string icoFileOf(const std::vector<IconGroupEntry>& entries)
{
    std::string out;
    auto put16 = [&out](unsigned v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint64_t v) {
        put16(unsigned(v & 0xFFFF));
        put16(unsigned((v >> 16) & 0xFFFF));
    };
    size_t total = 6 + 16 * entries.size();
    for (const IconGroupEntry& e : entries)
        total += e.image.size();
    out.reserve(total);
    put16(0);
    // Type 1 is written for every entry, cursors included, since icoGroup gave theirs an icon's
    // fields.
    put16(1);
    put16(unsigned(entries.size()));
    // Images follow the directory in entry order, each at the running offset. Example: two images
    // of 1000 and 500 bytes land at 38 and 1038.
    uint64_t offset = 6 + 16 * uint64_t(entries.size());
    for (const IconGroupEntry& e : entries) {
        out += char(e.width);
        out += char(e.height);
        out += char(e.colorCount);
        out += char(e.reserved);
        put16(e.planes);
        put16(e.bitCount);
        put32(e.image.size());
        put32(offset);
        offset += e.image.size();
    }
    for (const IconGroupEntry& e : entries)
        out.append(reinterpret_cast<const char*>(e.image.data()), e.image.size());
    return out;
}

}  // namespace fern
