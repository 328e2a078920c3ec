// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Icon groups in the resources of Windows executables and libraries: PE32 and PE32+
// (RT_GROUP_ICON 14 / RT_ICON 3 in the resource directory) and 16-bit NE files (the
// resource table). Only the headers and the directory are read, never the whole file.

#include "bytereader.h"
#include "icondirectory.h"

#include <optional>
#include <vector>

namespace fern {

// Bytes is ByteView (a file in memory) or PagedFile (a file read a page at a time).
template <typename Bytes>
class BasicExeResources {
public:
    // nullopt when the file is not a PE or NE executable with a readable resource directory.
    static std::optional<BasicExeResources> open(const Bytes& file);

    int groupCount() const { return int(groups_.size()); }
    // The entries of group index whose image is present; IconDirEntry::offset holds the
    // icon's resource id. With peekImages, size and depth come from each image's own header
    // (exact, but it reads a page of every image); otherwise from the group's directory.
    std::optional<std::vector<IconDirEntry>> group(int index, bool peekImages = true) const;
    // The stored image of the icon resource with this id.
    ByteView iconData(uint32_t id) const;
    // The group's directory as stored (empty when its data lies outside the file).
    ByteView groupData(int index) const;

private:
    explicit BasicExeResources(const Bytes& file) : file_(file) {}

    struct Blob {
        uint64_t offset = 0, size = 0;
        uint32_t id = 0;
    };
    bool readPe(uint64_t peAt);
    bool readNe(uint64_t neAt);
    std::optional<uint64_t> rvaToOffset(uint64_t rva) const;
    void peTypeEntries(uint32_t type, std::vector<Blob>& out) const;

    Bytes file_;
    std::vector<Blob> groups_;
    mutable std::vector<Blob> icons_;  // sorted by id
    mutable bool iconsRead_ = false;
    bool ne_ = false;
    // PE
    struct Section {
        uint64_t va = 0, vsize = 0, raw = 0, rawSize = 0;
    };
    std::vector<Section> sections_;
    uint64_t rsrcAt_ = 0;
    // NE
    std::vector<Blob> neIcons_;
};

using ExeResources = BasicExeResources<ByteView>;

}  // namespace fern
