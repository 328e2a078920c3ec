// SPDX-License-Identifier: GPL-3.0-or-later
#include "posixfile.h"

#include "errornumbers.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // A self-move leaves the descriptor as it is. Otherwise this object's old descriptor is closed
    // in reset and other is left at -1.
    if (this != &other)
        reset(other.release());
    return *this;
}

int FileDescriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileDescriptor::reset(int fd)
{
    // The old descriptor is closed only when it differs from the new one, so reset(get()) keeps it
    // open.
    if (fd_ >= 0 && fd_ != fd) {
        const int saved = errno;  // an owner going out of scope must not hide why a call failed
        ::close(fd_);
        errno = saved;
    }
    fd_ = fd;
}

int FileDescriptor::close()
{
    // Never retried: after a close that reports EINTR, Linux has already released the
    // number, which another thread may have been given since.
    const int fd = release();
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

FolderHandle::FolderHandle(const char* path) : dir_(::opendir(path)) {}

FolderHandle::~FolderHandle()
{
    if (dir_) {
        // Saved and restored as in reset, so destroying the handle keeps errno as the last call
        // left it.
        const int saved = errno;
        ::closedir(dir_);
        errno = saved;
    }
}

int FolderHandle::fd() const { return dir_ ? ::dirfd(dir_) : -1; }

ssize_t readSome(int fd, void* into, size_t length)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, length);
        // Only EINTR is retried. A count, 0 at the end, or any other error goes straight back to
        // the caller.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

int writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that takes nothing would loop for ever, so it counts as EIO.
        if (n == 0)
            return EIO;
        p += n;
        size -= size_t(n);
    }
    return 0;
}

bool readAt(int fd, uint64_t offset, void* into, size_t length)
{
    unsigned char* p = static_cast<unsigned char*>(into);
    for (size_t done = 0; done < length;) {
        // A short read continues where it stopped. Asked for 4096 bytes and given 1000, the next
        // pread asks for 3096 at offset + 1000.
        const ssize_t n = ::pread(fd, p + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno 0 marks the end of the file, as opposed to a failed read.
            if (n == 0)
                errno = 0;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

RegularFile openRegularNonBlocking(const char* path)
{
    RegularFile r;
    // O_NONBLOCK keeps a FIFO from holding the open. O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    r.file.reset(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!r.file.isOpen()) {
        r.error = classicErrorFromErrno(errno);
        return r;
    }
    r.opened = true;
    struct stat st;
    if (::fstat(r.file.get(), &st) != 0) {
        r.error = classicErrorFromErrno(errno);
        // On this failure and the next, the descriptor is closed, so file is open only when error
        // is 0, while opened stays true.
        r.file.reset();
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = err::PathFileAccess;
        r.file.reset();
        return r;
    }
    r.size = uint64_t(st.st_size);
    return r;
}

}  // namespace fern
