// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults.h"

#include <QByteArray>
#include <QFile>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fern::test {

// Saves the current file-size limit and the SIGXFSZ disposition so that the destructor can restore
// both. Only the soft limit changes, and the hard limit is copied over unchanged from old_.
FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // With SIGXFSZ ignored, a write past the limit returns an error with EFBIG. Otherwise the
    // signal's default action would end the whole test process.
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Restores the two saved values in the reverse of the order the constructor changed them.
FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
}

// A candidate counts only if it is a folder, has a different st_dev from than, and the caller may
// both write to it and enter it. The result is empty when than itself cannot be stat'ed.
QString otherFileSystemFolder(const QString& than)
{
    struct stat base {};
    if (::stat(QFile::encodeName(than).constData(), &base) != 0)
        return {};
    const QString runUser = QStringLiteral("/run/user/%1").arg(::geteuid());
    // Candidates are tried in this order, and the first one that passes every check is returned.
    for (const QString& c : {QStringLiteral("/dev/shm"), runUser, QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(c);
        if (::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev != base.st_dev &&
            ::access(native.constData(), W_OK | X_OK) == 0)
            return c;
    }
    return {};
}

namespace {
// nftw callback. A failed lchown returns -1, which stops the walk and makes nftw return -1 as
// well.
int giveAway(const char* path, const struct stat*, int, struct FTW*)
{
    // lchown changes a symbolic link itself rather than its target, in keeping with FTW_PHYS,
    // under which the walk does not follow links.
    return ::lchown(path, kUnprivilegedUid, kUnprivilegedGid) == 0 ? 0 : -1;
}
}  // namespace

bool handToUnprivileged(const QString& path)
{
    // Only root may give files to another user, and a child of a non-root test keeps the current
    // user anyway.
    if (::geteuid() != 0)
        return true;
    // 32 is the most file descriptors nftw may hold open at once during the walk.
    return ::nftw(QFile::encodeName(path).constData(), giveAway, 32, FTW_PHYS) == 0;
}

// The child writes its message into a pipe and exits. The parent reads until end of file and then
// reaps the child. A child killed by a signal yields a description of the signal instead of its
// partial message.
QString runUnprivileged(const std::function<QString()>& body)
{
    int channel[2];
    // O_CLOEXEC keeps both pipe ends out of any program the body starts.
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return QStringLiteral("no pipe to the child");
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return QStringLiteral("could not fork");
    }
    if (child == 0) {
        ::close(channel[0]);
        QByteArray message;
        // The supplementary groups and the gid are dropped before setuid, because once the uid is
        // no longer root the process may not change them.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedGid) != 0 ||
                                 ::setuid(kUnprivilegedUid) != 0))
            message = "could not give up root";
        else if (::geteuid() == 0)
            message = "still root";
        else {
            try {
                // Any exception is caught so that the child always reaches _exit rather than
                // unwinding into the test framework's stack frames.
                message = body().toUtf8();
            } catch (...) {
                message = "the body threw";
            }
        }
        const char* p = message.constData();
        qsizetype left = message.size();
        // Loops because write may take only part of the message. On an error the loop stops, and
        // the parent gets whatever arrived.
        while (left > 0) {
            const ssize_t n = ::write(channel[1], p, size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray message;
    char buffer[512];
    // End of file (n == 0) comes once the child has exited. This works only because the parent
    // closed its own write end before reading.
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        message.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    // Retries only on EINTR. If waitpid fails for another reason, status stays 0 and the message
    // is returned as read.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return QStringLiteral("the child died of signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(message);
}

namespace {
// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"), -1 when it cannot be read. Read
// with plain calls: the child of a fork must not lean on the parent's Qt state.
long statusKb(const char* field)
{
    // Uses only open and read, no Qt or stdio.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[4096];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    // At most 4095 bytes are read once, and the terminator keeps strstr within the bytes read.
    text[n] = 0;
    const char* at = std::strstr(text, field);
    // Skips the field name plus one character, then strtol skips the remaining blanks and stops at
    // " kB". For example, "VmRSS:\t  2048 kB" gives 2048.
    return at ? std::strtol(at + std::strlen(field) + 1, nullptr, 10) : -1;
}
}  // namespace

// The child resets its memory peak, reads its starting RSS, runs body, and sends the peak minus
// the start as one long before exiting with body's code. The parent reads that value and reaps the
// child with wait4. If pipe or fork fails, the default outcome {-1, 0} is returned.
ChildOutcome runInChild(const std::function<int()>& body)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return {};
    }
    if (child == 0) {
        ::close(pipe[0]);
        // A forked child starts with the parent's pages and the parent's high-water mark, which
        // under the sanitizers holds everything the test freed before: what counts is how far
        // the body takes the child beyond where it started, so the mark is reset first.
        if (const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC); fd >= 0) {
            // Writing "5" to clear_refs resets VmHWM to the current resident size. If this fails,
            // the inherited peak simply stays.
            [[maybe_unused]] const ssize_t written = ::write(fd, "5", 1);
            ::close(fd);
        }
        const long startKb = statusKb("VmRSS:");
        // 125 remains the exit code when body throws.
        int code = 125;
        try {
            code = body();
        } catch (...) {
        }
        const long peakKb = statusKb("VmHWM:");
        // -1 means no usable figure: the status file was unreadable or the peak lay below the
        // start. For example, a start of 20000 kB and a peak of 45600 kB give 25600 kB.
        const long grownKb = startKb >= 0 && peakKb >= startKb ? peakKb - startKb : -1;
        [[maybe_unused]] const ssize_t sent = ::write(pipe[1], &grownKb, sizeof grownKb);
        ::_exit(code);
    }
    ::close(pipe[1]);
    long grownKb = -1;
    ssize_t got = 0;
    // A failed or short read leaves got unequal to sizeof grownKb, which sends the parent to the
    // rusage figure below.
    while ((got = ::read(pipe[0], &grownKb, sizeof grownKb)) < 0 && errno == EINTR) {
    }
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Without the child's own figures, its whole peak stands in: never less than the truth.
    const long peakKb = got == sizeof grownKb && grownKb >= 0 ? grownKb : usage.ru_maxrss;
    // Integer division rounds down, so 25600 kB gives 25 MB and 1023 kB gives 0.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, peakKb / 1024};
}

}  // namespace fern::test
