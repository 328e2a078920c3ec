// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's bytes read at offsets with pread, for decoders that need a few rows of a large
// bitmap: mapped, each row touched would bring in the page cache's large folio around it, and
// sampling 256 rows of a 72 MB bitmap would map most of it into the process.

#include "dibpixels.h"
#include "posixfile.h"

#include <optional>
#include <string>

namespace fern {

class FileRows {
public:
    // path in the file system's own bytes (nativeName() of a name the user sees).
    explicit FileRows(const std::string& nativePath);
    FileRows(const FileRows&) = delete;
    FileRows& operator=(const FileRows&) = delete;

    // Reads at offsets counted from base (where a BMP file's DIB starts); nullopt when the
    // file could not be opened or is not a regular file.
    std::optional<RowReader> reader(uint64_t base) const;

private:
    FileDescriptor fd_;
};

}  // namespace fern
