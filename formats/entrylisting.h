// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `fernscope-icons list --entries` and `--json`: every entry of every icon of each file, read
// from headers alone. Free of Qt, so that the small front end answers it as it answers a
// plain listing.

#include <string>
#include <vector>

namespace fern {

// Lists the files named by their bytes. Text: one tab-separated line per entry (file, icon,
// entry, width, height, bit depth, "BMP" or "PNG", bytes), the file as outputName() prints
// it, so that a name never holds a tab or a line break. JSON: one array with an object per
// file. Errors go to err as "FILE: description" lines. Returns 0, or 1 when a file or an icon
// could not be read.
int listEntries(const std::vector<std::string>& files, bool json, std::string& out, std::string& err);

// name as a JSON string. Bytes that are not UTF-8 come as \udcXX escapes (the form a
// Python script reading the output decodes back to the file system's bytes).
std::string jsonString(const std::string& name);

}  // namespace fern
