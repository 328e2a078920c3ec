// SPDX-License-Identifier: GPL-3.0-or-later
#include "filerows.h"

#include <utility>

namespace fern {

// The name is opened again after the file was mapped, and may by now name a FIFO or a device:
// rows are read from regular files only.
FileRows::FileRows(const std::string& nativePath) : fd_(std::move(openRegularNonBlocking(nativePath.c_str()).file)) {}

std::optional<RowReader> FileRows::reader(uint64_t base) const
{
    if (!fd_.isOpen())
        return std::nullopt;
    const int fd = fd_.get();
    return RowReader([fd, base](uint64_t offset, size_t length, unsigned char* into) {
        return readAt(fd, base + offset, into, length);
    });
}

}  // namespace fern
