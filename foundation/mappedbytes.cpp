/*
 * Maps a whole regular file read-only into memory and exposes it as a ByteView, unmapping it on
 * destruction. Failures throw FileFailure with an error number derived from errno, or
 * err::PathFileAccess for files that are not regular.
 */
#include "mappedbytes.h"

#include "errornumbers.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

MappedBytes::MappedBytes(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileFailure{classicErrorFromErrno(errno)};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        throw FileFailure{classicErrorFromErrno(e)};
    }
    // Only regular files: a FIFO or device would block or never end.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileFailure{err::PathFileAccess};
    }
    size_ = size_t(st.st_size);
    // An empty file is not mapped, because mmap rejects a zero length, so map_ stays null and
    // view_ is not set.
    if (size_ > 0) {
        map_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map_ == MAP_FAILED) {
            int e = errno;
            map_ = nullptr;
            ::close(fd);
            throw FileFailure{classicErrorFromErrno(e)};
        }
        // The mapping stays valid after the descriptor is closed below, so the object holds no
        // descriptor for its lifetime.
        view_ = ByteView(static_cast<const unsigned char*>(map_), size_);
    }
    ::close(fd);
}

MappedBytes::~MappedBytes()
{
    if (map_)
        ::munmap(map_, size_);
}

}  // namespace fern
