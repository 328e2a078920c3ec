// SPDX-License-Identifier: GPL-3.0-or-later
#include "icontries.h"

#include "icoreader.h"

#include <algorithm>

namespace fern {

uint64_t IconTries::placeOf(ByteView data)
{
    // Where the bytes lie and how many: the same image named by many entries is one place.
    return uint64_t(reinterpret_cast<uintptr_t>(data.data())) * 31 + data.size();
}

std::optional<IconImage> IconTries::decode(ByteView data)
{
    const uint64_t place = placeOf(data);
    if (bad_.count(place) || failuresLeft_ <= 0)
        return std::nullopt;
    // The header's claim, before any pixel: once the budget is spent, only images small
    // enough to cost nothing much are still tried, so that the good icons of a library with
    // some damaged ones still show.
    const std::optional<IconDirEntry> claimed = peekIconImage(data);
    const int64_t pixels = claimed ? std::max<int64_t>(1, int64_t(claimed->width) * claimed->height) : 1;
    if (failedPixelsLeft_ <= 0 && pixels > kSmallPixels)
        return std::nullopt;
    if (auto img = decodeIconImage(data))
        return img;
    bad_.insert(place);
    failedPixelsLeft_ -= pixels;
    --failuresLeft_;
    return std::nullopt;
}

std::optional<IconImage> IconTries::decodeChosen(std::vector<IconDirEntry> entries,
                                                 const std::function<ByteView(const IconDirEntry&)>& dataOf,
                                                 IconDirEntry* chosen)
{
    while (!entries.empty()) {
        const IconDirEntry pick = entries[size_t(chooseIconEntry(entries))];
        const ByteView data = dataOf(pick);
        if (auto img = decode(data)) {
            if (chosen)
                *chosen = pick;
            return img;
        }
        // Every entry naming the same bytes goes with it, in one pass.
        const uint64_t place = placeOf(data);
        std::erase_if(entries, [&](const IconDirEntry& e) { return placeOf(dataOf(e)) == place; });
    }
    return std::nullopt;
}

std::optional<IconImage> IconTries::decodeLargest(std::vector<IconDirEntry> entries,
                                                  const std::function<ByteView(const IconDirEntry&)>& dataOf)
{
    std::stable_sort(entries.begin(), entries.end(), [](const IconDirEntry& a, const IconDirEntry& b) {
        const int64_t areaA = int64_t(a.width) * a.height, areaB = int64_t(b.width) * b.height;
        return areaA != areaB ? areaA > areaB : a.bitCount > b.bitCount;
    });
    for (const IconDirEntry& e : entries) {
        if (auto img = decode(dataOf(e)))
            return img;
    }
    return std::nullopt;
}

}  // namespace fern
