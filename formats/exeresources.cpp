// SPDX-License-Identifier: GPL-3.0-or-later
#include "exeresources.h"

#include "pagedfile.h"

#include <algorithm>

namespace fern {

namespace {
// Resource type ids as the PE directory stores them; the NE resource table stores them with the
// high bit 0x8000 added.
constexpr uint32_t RtIcon = 3;
constexpr uint32_t RtGroupIcon = 14;
// Caps on the sections read and on the entries walked, so that a damaged count cannot make a loop
// run long.
constexpr int kMaxSections = 96;
constexpr uint32_t kMaxEntries = 65536;
}  // namespace

template <typename Bytes>
std::optional<BasicExeResources<Bytes>> BasicExeResources<Bytes>::open(const Bytes& file)
{
    // The DOS header's 32-bit value at 0x3C locates the new header, whose signature picks the PE
    // or NE reader. A failing reader, or any other signature, gives nullopt.
    if (!file.startsWith("MZ", 2))
        return std::nullopt;
    auto lfanew = file.u32(0x3C);
    if (!lfanew)
        return std::nullopt;
    BasicExeResources r{file};
    if (file.startsWith("PE\0\0", 4, *lfanew)) {
        if (!r.readPe(*lfanew))
            return std::nullopt;
    } else if (file.startsWith("NE", 2, *lfanew)) {
        if (!r.readNe(*lfanew))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return r;
}

template <typename Bytes>
std::optional<uint64_t> BasicExeResources<Bytes>::rvaToOffset(uint64_t rva) const
{
    // The first section in table order whose span holds the rva answers. The span is the larger of
    // the memory and file sizes, so an rva in a section's memory-only tail is refused rather than
    // looked for elsewhere. Example: va 0x1000, vsize 0x800, raw 0x400, rawSize 0x600: rva 0x1200
    // gives 0x600, and rva 0x1700 gives nullopt.
    for (const Section& s : sections_) {
        uint64_t span = std::max(s.vsize, s.rawSize);
        if (rva >= s.va && rva < s.va + span) {
            uint64_t delta = rva - s.va;
            if (delta >= s.rawSize)
                return std::nullopt;  // in the section's memory but not in the file
            return s.raw + delta;
        }
    }
    return std::nullopt;
}

template <typename Bytes>
bool BasicExeResources<Bytes>::readPe(uint64_t peAt)
{
    // The COFF header follows the four-byte signature. It holds the section count at 2 and the
    // optional header's size at 16; the optional header starts at 20, and the section table
    // follows it.
    const uint64_t coff = peAt + 4;
    auto sectionCount = file_.u16(coff + 2);
    auto optSize = file_.u16(coff + 16);
    if (!sectionCount || !optSize)
        return false;
    const uint64_t opt = coff + 20;
    auto magic = file_.u16(opt);
    if (!magic || (*magic != 0x10B && *magic != 0x20B))
        return false;
    const bool plus = *magic == 0x20B;
    auto dirCount = file_.u32(opt + (plus ? 108 : 92));
    const uint64_t dirs = opt + (plus ? 112 : 96);
    // Each data directory is eight bytes, an rva and a size, and resources are the third. From
    // here on a lack gives true with no groups, since the file is still a PE.
    if (!dirCount || *dirCount < 3 || dirs + 3 * 8 > opt + *optSize)
        return true;  // a PE without a resource directory: no icons
    auto rsrcRva = file_.u32(dirs + 2 * 8);
    if (!rsrcRva || *rsrcRva == 0)
        return true;
    const uint64_t table = opt + *optSize;
    for (int i = 0; i < std::min<int>(*sectionCount, kMaxSections); ++i) {
        uint64_t at = table + uint64_t(i) * 40;
        if (!file_.has(at, 40))
            break;
        Section s;
        s.vsize = file_.le32(size_t(at) + 8);
        s.va = file_.le32(size_t(at) + 12);
        s.rawSize = file_.le32(size_t(at) + 16);
        s.raw = file_.le32(size_t(at) + 20);
        sections_.push_back(s);
    }
    // rsrcAt_, the base of every offset in the tree, is set only once the root's 16-byte header
    // lies in the file. Icons are left for iconData to gather on first use.
    auto root = rvaToOffset(*rsrcRva);
    if (!root || !file_.has(*root, 16))
        return true;
    rsrcAt_ = *root;
    peTypeEntries(RtGroupIcon, groups_);
    return true;
}

// The resources of one type, in directory order (named entries first, then ids), each by
// its first language. The tree is walked three fixed levels deep, so no loop in the file's
// offsets can make it recurse.
template <typename Bytes>
void BasicExeResources<Bytes>::peTypeEntries(uint32_t type, std::vector<Blob>& out) const
{
    // Calls visit with each entry's name and target word, and stops at the counted end, at the end
    // of the file, or when visit returns false.
    auto dirEntries = [this](uint64_t dirAt, auto visit) {
        auto named = file_.u16(dirAt + 12), ids = file_.u16(dirAt + 14);
        if (!named || !ids)
            return;
        uint32_t n = std::min<uint32_t>(uint32_t(*named) + *ids, kMaxEntries);
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t e = dirAt + 16 + uint64_t(i) * 8;
            if (!file_.has(e, 8))
                return;
            uint32_t name = file_.le32(size_t(e)), target = file_.le32(size_t(e) + 4);
            if (!visit(name, target))
                return;
        }
    };
    dirEntries(rsrcAt_, [&](uint32_t name, uint32_t target) {
        // At the type level only an id entry equal to type that points to a subdirectory is
        // followed.
        if ((name & 0x80000000u) || name != type || !(target & 0x80000000u))
            return true;
        uint64_t typeDir = rsrcAt_ + (target & 0x7FFFFFFFu);
        dirEntries(typeDir, [&](uint32_t resName, uint32_t resTarget) {
            Blob blob;
            // A named resource gets 0xFFFFFFFF, which no 16-bit id read from a group directory can
            // equal.
            blob.id = (resName & 0x80000000u) ? 0xFFFFFFFFu : resName;
            uint64_t leaf = rsrcAt_ + (resTarget & 0x7FFFFFFFu);
            if (resTarget & 0x80000000u) {
                // The language level: take the first entry that is data.
                bool found = false;
                dirEntries(leaf, [&](uint32_t, uint32_t langTarget) {
                    if (langTarget & 0x80000000u)
                        return true;
                    leaf = rsrcAt_ + langTarget;
                    found = true;
                    return false;
                });
                if (!found)
                    return true;
            }
            auto rva = file_.u32(leaf), size = file_.u32(leaf + 4);
            if (!rva || !size)
                return true;
            auto at = rvaToOffset(*rva);
            // A group whose data is missing still counts, as the directory lists it.
            blob.offset = at ? *at : ~uint64_t(0);
            blob.size = *size;
            out.push_back(blob);
            return true;
        });
        return false;  // one directory per type
    });
}

template <typename Bytes>
bool BasicExeResources<Bytes>::readNe(uint64_t neAt)
{
    // ne_ is set before any check, so iconData reads neIcons_ even when the table is absent and
    // both lists stay empty.
    ne_ = true;
    auto tableRel = file_.u16(neAt + 0x24);
    auto residentNames = file_.u16(neAt + 0x26);
    // The resource table ends where the resident-name table begins, both counted from the NE
    // header; equal offsets leave it no room.
    if (!tableRel || !residentNames || *tableRel == *residentNames)
        return true;  // no resource table
    uint64_t at = neAt + *tableRel;
    // Offsets and lengths in the table count units of 2 to the power of this shift.
    auto shift = file_.u16(at);
    if (!shift || *shift > 20)
        return true;
    at += 2;
    uint32_t seen = 0;
    // seen counts entries across all types, so the cap holds for the whole table. A type header is
    // the id, the count and four more bytes, and a type id of 0 ends the table.
    while (seen < kMaxEntries) {
        auto typeId = file_.u16(at);
        if (!typeId || *typeId == 0)
            break;
        auto count = file_.u16(at + 2);
        if (!count)
            break;
        at += 8;
        for (uint32_t i = 0; i < *count && seen < kMaxEntries; ++i, ++seen) {
            if (!file_.has(at, 12))
                return true;
            Blob b;
            // Example: with shift 4, a stored offset of 0x12 gives 0x120 and a stored length of
            // 0x2F gives 0x2F0, padding included.
            b.offset = uint64_t(file_.le16(size_t(at))) << *shift;
            b.size = uint64_t(file_.le16(size_t(at) + 2)) << *shift;
            uint16_t id = file_.le16(size_t(at) + 6);
            // A set high bit marks an integer id, kept without that bit (0x8003 gives 3).
            // Otherwise the id names a string and gets 0xFFFFFFFF.
            b.id = (id & 0x8000) ? (id & 0x7FFFu) : 0xFFFFFFFFu;
            if (*typeId == (0x8000 | RtGroupIcon))
                groups_.push_back(b);
            else if (*typeId == (0x8000 | RtIcon))
                neIcons_.push_back(b);
            at += 12;
        }
    }
    return true;
}

template <typename Bytes>
std::optional<std::vector<IconDirEntry>> BasicExeResources<Bytes>::group(int index, bool peekImages) const
{
    if (index < 0 || index >= groupCount())
        return std::nullopt;
    const Blob& g = groups_[size_t(index)];
    ByteView data = file_.sub(g.offset, g.size);
    auto type = data.u16(2), count = data.u16(4);
    if (!type || *type != 1 || !count)
        return std::nullopt;
    std::vector<IconDirEntry> entries;
    for (unsigned i = 0; i < *count; ++i) {
        uint64_t at = 6 + uint64_t(i) * 14;
        if (!data.has(at, 14))
            break;
        IconDirEntry e = iconDirEntryFrom(storedIconDirFields(data, at), false);
        e.offset = data.le16(size_t(at) + 12);
        // Trust the image's own header for its depth when the image is there.
        ByteView image = iconData(e.offset);
        if (image.empty())
            continue;
        if (!peekImages) {
            entries.push_back(e);
            continue;
        }
        // When the image's header cannot be read, the entry keeps the directory's fields.
        takeImageHeader(e, image);
        entries.push_back(e);
    }
    if (entries.empty())
        return std::nullopt;
    return entries;
}

template <typename Bytes>
ByteView BasicExeResources<Bytes>::groupData(int index) const
{
    if (index < 0 || index >= groupCount())
        return {};
    const Blob& g = groups_[size_t(index)];
    return file_.sub(g.offset, g.size);
}

template <typename Bytes>
ByteView BasicExeResources<Bytes>::iconData(uint32_t id) const
{
    // Sorted once by id (the first of equal ids stays first), so that taking every icon of
    // a library of thousands costs a search each, not a walk of the table.
    if (!iconsRead_) {
        if (ne_)
            icons_ = neIcons_;
        else
            peTypeEntries(RtIcon, icons_);
        std::stable_sort(icons_.begin(), icons_.end(), [](const Blob& a, const Blob& b) { return a.id < b.id; });
        iconsRead_ = true;
    }
    // The first blob with this id answers; an id not stored gives an empty view.
    auto it = std::lower_bound(icons_.begin(), icons_.end(), id, [](const Blob& b, uint32_t v) { return b.id < v; });
    if (it == icons_.end() || it->id != id)
        return {};
    return file_.sub(it->offset, it->size);
}

template class BasicExeResources<ByteView>;
template class BasicExeResources<PagedFile>;

}  // namespace fern
