// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few calls through which readers and writers touch files themselves, free of Qt so that
// the small front end shares them. Paths are the file system's own bytes: nativeName() of a
// name the user sees, never its UTF-8, so a name that is not UTF-8 is opened as it stands.
// A call that a signal interrupts is made again: a signal handler installed without
// SA_RESTART (ours for SIGBUS, Qt's, a debugger's) must not turn into a failed save.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <sys/types.h>

namespace fern {

// An open file descriptor, closed once when its owner goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);
    // Closes it now: 0, or the errno of close, which is where some file systems (network
    // ones among them) report a write that failed late.
    int close();

private:
    int fd_ = -1;
};

// A folder opened for listing, closed when its owner goes. When it cannot be opened, get()
// is null and errno is as opendir left it.
class FolderHandle {
public:
    explicit FolderHandle(const char* path);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    DIR* get() const { return dir_; }
    bool isOpen() const { return dir_ != nullptr; }
    int fd() const;

private:
    DIR* dir_;
};

// One read: the bytes read, 0 at the end, or -1 with errno set.
ssize_t readSome(int fd, void* into, size_t length);

// Writes every byte: 0, or the errno of the write that failed. A write that takes nothing
// counts as EIO rather than being tried for ever.
int writeAll(int fd, const void* data, size_t size);

// Reads exactly length bytes from offset, without moving the file position: false when the
// file ends before them or a read fails (errno says which; 0 for the end).
bool readAt(int fd, uint64_t offset, void* into, size_t length);

// Appends the file's bytes from its position to out, until its end or until out holds limit
// bytes: 0, or the errno of the read that failed (out keeps what came before). Bytes is any
// byte container with size(), resize() and data() (std::string, QByteArray).
template <typename Bytes>
int readUpTo(int fd, size_t limit, Bytes& out)
{
    constexpr size_t kChunk = 64 * 1024;
    while (size_t(out.size()) < limit) {
        const size_t have = size_t(out.size());
        const size_t want = limit - have < kChunk ? limit - have : kChunk;
        out.resize(decltype(out.size())(have + want));
        const ssize_t n = readSome(fd, out.data() + have, want);
        const int e = n < 0 ? errno : 0;
        out.resize(decltype(out.size())(have + (n > 0 ? size_t(n) : 0)));
        if (n < 0)
            return e;
        if (n == 0)
            break;
    }
    return 0;
}

// A file opened for reading without waiting (a FIFO would hold the open until a writer came,
// a terminal would become ours) and kept only when it is a regular file: a device or pipe
// would never end or would block whoever reads it.
struct RegularFile {
    FileDescriptor file;  // open when error is 0
    uint64_t size = 0;
    int error = 0;        // the classic error number of what failed
    // The name was opened: what failed is the look at it (fstat), or it is not a regular
    // file (error is then "Path/File access error").
    bool opened = false;
};
RegularFile openRegularNonBlocking(const char* path);

}  // namespace fern
