#include "filerows.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

FileRows::FileRows(const std::string& nativePath)
    : fd_(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
{
    // The name is opened again after the file was mapped, and may by now name a FIFO or a
    // device: rows are read from regular files only.
    struct stat st;
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileRows::~FileRows()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<RowReader> FileRows::reader(uint64_t base) const
{
    if (fd_ < 0)
        return std::nullopt;
    const int fd = fd_;
    return RowReader([fd, base](uint64_t offset, size_t length, unsigned char* into) {
        for (size_t done = 0; done < length;) {
            const ssize_t n = ::pread(fd, into + done, length - done, off_t(base + offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    });
}

}  // namespace fern
