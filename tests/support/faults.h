// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ways to make the system fail for real in a test: a full disk, a second file system, a
// user whom permissions bind. CI runs as root, where a read-only file or folder stops
// nothing, so permission cases run their body in a child that has given up root.

#include <QString>
#include <functional>
#include <sys/resource.h>
#include <sys/types.h>

namespace fern::test {

// Writes past `bytes` fail with EFBIG ("file too large") while it lives, for root as well:
// the nearest a test can come to a full disk without filling one.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
};

// A writable folder on another file system than `than` (/dev/shm, /run/user/UID, /tmp),
// or an empty string when this machine has none.
QString otherFileSystemFolder(const QString& than);

// The user and group a permission case runs as when the test runs as root.
constexpr uid_t kUnprivilegedUid = 65534;
constexpr gid_t kUnprivilegedGid = 65534;

// Gives the folder and everything in it to the unprivileged user, so that a child run by
// runUnprivileged() can use fixtures made by the test. Nothing to do when not root.
bool handToUnprivileged(const QString& path);

// Runs body in a forked child that is not root (uid and gid 65534, no other groups) and
// returns its message: empty when body returned an empty string, else what body returned,
// or how the child died. The child never returns into the test framework. When the test
// already runs as a user, the child keeps that user.
QString runUnprivileged(const std::function<QString()>& body);

// How a forked child that ran body ended: its exit code (-1 when it died of a signal) and how
// far its resident memory rose above where the fork left it, in MB, so that a test can bound
// what one step really allocated whatever the test process held before.
struct ChildOutcome {
    int exitCode = -1;
    long peakMb = 0;
};
ChildOutcome runInChild(const std::function<int()>& body);

}  // namespace fern::test
