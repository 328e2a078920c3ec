// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The slide show's rules as pure functions: which files a show covers, and which files count
// as pictures, so that one that fails to load ends the show as a bad picture.

#include <QString>
#include <vector>

namespace fern {

// The list positions a show covers, ascending: every file when fewer than two are selected,
// otherwise the selected ones.
std::vector<int> slideShowList(int fileCount, std::vector<int> selectedRows);

// Names whose ending (last three characters, any letter case) promises a picture:
// bitmaps, GIF and JPEG images, metafiles, icons and cursors.
bool isPictureName(const QString& name);

}  // namespace fern
