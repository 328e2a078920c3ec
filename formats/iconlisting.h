// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a listing shows of a file's icons, read from headers alone: for each icon the chosen
// entry's size and depth and, for animated cursors, the frame count. Free of Qt, so that
// `fernscope-icons list` starts and answers in the time a plain C++ program does.

#include "bytereader.h"

#include <string>
#include <vector>

namespace fern {

struct IconListing {
    int width = 0, height = 0, bitCount = 0, frames = 0;
    bool readable = false;
};

std::vector<IconListing> listIcons(ByteView file);

// "NAME: n icons" and a line per icon, as fernscope-icons prints them.
std::string listingText(const std::string& name, const std::vector<IconListing>& icons);

}  // namespace fern
