#include "filerows.h"

#include <fcntl.h>

namespace fern {

FileRows::FileRows(const std::string& nativePath) : fd_(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}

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
