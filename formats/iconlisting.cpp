// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconlisting.h"

#include "exeresources.h"
#include "icondirectory.h"
#include "outputname.h"
#include "riff.h"

namespace fern {

namespace {
// The entry chooseIconEntry picks stands for the whole icon; frames stays 0, so listingText prints
// no frame count for it, and readable is set.
IconListing listed(const std::vector<IconDirEntry>& entries)
{
    const IconDirEntry& e = entries[size_t(chooseIconEntry(entries))];
    return IconListing{e.width, e.height, e.bitCount, 0, true};
}

// An animated cursor: its frames counted and the first readable one described.
std::vector<IconListing> listAni(ByteView file)
{
    IconListing first;
    int frames = 0;
    forEachAniFrame(file, [&](ByteView frame) {
        if (auto entries = readIconDirectory(frame)) {
            // Only the first frame whose directory reads is described, but every frame that reads
            // is counted; a frame that does not read is neither counted nor described.
            if (frames == 0)
                first = listed(*entries);
            ++frames;
        }
        return true;
    });
    // A cursor with no readable frame lists no icon at all rather than one unreadable icon, so
    // listingText prints "0 icons" for it.
    if (frames == 0)
        return {};
    first.frames = frames;
    return {first};
}
}  // namespace

std::vector<IconListing> listIcons(ByteView file)
{
    std::vector<IconListing> out;
    // Tried in turn: an executable, then an ICO or CUR directory, then an animated cursor; a file
    // none of them reads gives an empty listing.
    if (auto exe = ExeResources::open(file)) {
        for (int i = 0; i < exe->groupCount(); ++i) {
            // The group's directory describes its images, as a listing needs; the images
            // themselves, spread over the whole file, are not touched.
            auto entries = exe->group(i, false);
            // A group that does not read still takes its place, marked unreadable, so each
            // listing's index matches the group's index.
            out.push_back(entries ? listed(*entries) : IconListing{});
        }
        return out;
    }
    if (auto entries = readIconDirectory(file))
        return {listed(*entries)};
    if (isAniFile(file))
        return listAni(file);
    return out;
}

std::string listingText(const std::string& name, const std::vector<IconListing>& icons)
{
    // The count takes the singular only for exactly one, e.g. "a.ico: 1 icon" but "b.dll: 0
    // icons".
    std::string out = outputName(name) + ": " + std::to_string(icons.size()) + (icons.size() == 1 ? " icon\n" : " icons\n");
    for (size_t i = 0; i < icons.size(); ++i) {
        const IconListing& l = icons[i];
        out += "  " + std::to_string(i) + ": ";
        if (!l.readable) {
            out += "unreadable\n";
            continue;
        }
        out += std::to_string(l.width) + "x" + std::to_string(l.height) + ", " + std::to_string(l.bitCount) + "-bit";
        // Only animated cursors set frames, giving a line such as "  0: 32x32, 8-bit, 6 frames".
        if (l.frames > 0)
            out += ", " + std::to_string(l.frames) + (l.frames == 1 ? " frame" : " frames");
        out += '\n';
    }
    return out;
}

}  // namespace fern
