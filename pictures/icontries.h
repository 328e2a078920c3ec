// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tries at the images of icon directories, held so that no file can make them costly. A
// directory may point all of its entries, up to 65,535, at one image that fails only after
// it has been decoded whole; or at thousands of different ones. So an image found bad is
// never decoded again (its bytes are known by where they lie), the pixels decoded by tries
// that failed are held to a budget per file, and the entries are narrowed in one pass.

#include "bytereader.h"
#include "icondirectory.h"
#include "iconimage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace fern {


class IconTries {
public:
    // Pixels that failed tries of one file may decode together: four of the largest images
    // an icon may hold.
    static constexpr int64_t kFailedPixels = int64_t(4) * 1024 * 1024;
    // Images this small are tried whatever was spent: 65,535 of them cost a second at most.
    static constexpr int64_t kSmallPixels = 64 * 64;
    // Different bad images one file may show, however small: each failure makes the next
    // choice look through every entry again.
    static constexpr int kFailures = 256;

    // Decodes the entry chooseIconEntry() prefers, then the next choice among the others,
    // until one decodes or no untried image is left. dataOf gives an entry's bytes.
    // chosen, when given, receives the entry that decoded.
    std::optional<IconImage> decodeChosen(std::vector<IconDirEntry> entries,
                                          const std::function<ByteView(const IconDirEntry&)>& dataOf,
                                          IconDirEntry* chosen = nullptr);
    // The same, largest entry first, then the deepest colour (what a thumbnail shows).
    std::optional<IconImage> decodeLargest(std::vector<IconDirEntry> entries,
                                           const std::function<ByteView(const IconDirEntry&)>& dataOf);

    // One image, unless it was found bad before or the budget is spent.
    std::optional<IconImage> decode(ByteView data);

private:
    static uint64_t placeOf(ByteView data);

    std::unordered_set<uint64_t> bad_;
    int64_t failedPixelsLeft_ = kFailedPixels;
    int failuresLeft_ = kFailures;
};

}  // namespace fern
