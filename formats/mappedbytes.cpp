// SPDX-License-Identifier: GPL-3.0-or-later
#include "mappedbytes.h"

#include "errornumbers.h"
#include "posixfile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

// The mappings a SIGBUS may belong to. The handler reads this table while any thread maps
// or unmaps, so it holds atomics only; a mapping is published by its start last and
// withdrawn by its start first.
struct Mapping {
    std::atomic<bool> taken{false};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> shrank{false};
};
constexpr int kMappings = 1024;
Mapping mappings[kMappings];
struct sigaction previousAction;
uintptr_t pageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Mapping& m : mappings) {
        const uintptr_t begin = m.begin.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= m.end.load(std::memory_order_acquire))
            continue;
        // A page past the file's new end: zeros stand in for it, the read goes on, and the
        // mapping records that its file was not read whole.
        void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
        if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            m.shrank.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    // Not a read of a file this program mapped: whatever was to happen happens.
    if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
    } else {
        ::signal(SIGBUS, SIG_DFL);
        if (info->si_code <= 0)  // sent, not a fault that repeats when the handler returns
            ::raise(SIGBUS);
    }
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        if (page > 0)
            pageSize = uintptr_t(page);
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
}

int publish(const void* map, size_t size)
{
    installHandler();
    for (int i = 0; i < kMappings; ++i) {
        bool expected = false;
        if (mappings[i].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
            mappings[i].shrank.store(false, std::memory_order_relaxed);
            mappings[i].end.store(reinterpret_cast<uintptr_t>(map) + size, std::memory_order_release);
            mappings[i].begin.store(reinterpret_cast<uintptr_t>(map), std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void withdraw(int slot)
{
    mappings[slot].begin.store(0, std::memory_order_release);
    mappings[slot].end.store(0, std::memory_order_release);
    mappings[slot].taken.store(false, std::memory_order_release);
}

}  // namespace

MappedBytes::MappedBytes(const std::string& path)
{
    // Only regular files: a FIFO or device would block or never end.
    const RegularFile file = openRegularNonBlocking(path.c_str());
    if (file.error)
        throw FileFailure{file.error};
    const int fd = file.file.get();
    size_ = size_t(file.size);
    if (size_ > 0) {
        map_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map_ == MAP_FAILED) {
            map_ = nullptr;
            throw FileFailure{classicErrorFromErrno(errno)};
        }
        slot_ = publish(map_, size_);
        if (slot_ < 0) {
            // Every place is taken: this file is read whole instead, which no shrinking can
            // fault (a file that shrank meanwhile reads as damaged).
            ::munmap(map_, size_);
            map_ = nullptr;
            copy_.resize(size_);
            if (!readAt(fd, 0, copy_.data(), size_))
                throw FileFailure{err::InvalidPicture};
            view_ = ByteView(reinterpret_cast<const unsigned char*>(copy_.data()), size_);
        } else {
            view_ = ByteView(static_cast<const unsigned char*>(map_), size_);
        }
    }
}

MappedBytes::~MappedBytes()
{
    if (slot_ >= 0)
        withdraw(slot_);
    if (map_)
        ::munmap(map_, size_);
}

void releaseMappedPages(ByteView part)
{
    const uintptr_t from = reinterpret_cast<uintptr_t>(part.data()), to = from + part.size();
    for (const Mapping& m : mappings) {
        const uintptr_t begin = m.begin.load(std::memory_order_acquire);
        if (begin == 0 || from < begin || to > m.end.load(std::memory_order_acquire))
            continue;
        // Read-only and private, never written: a page dropped here is the file's again
        // when read, or the zeros that stood in for a page the file lost.
        const uintptr_t first = (from + pageSize - 1) & ~(pageSize - 1), last = to & ~(pageSize - 1);
        if (first < last)
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        return;
    }
}

bool MappedBytes::shrank() const { return slot_ >= 0 && mappings[slot_].shrank.load(std::memory_order_acquire); }

void MappedBytes::checkWhole() const
{
    if (shrank())
        throw FileFailure{err::InvalidPicture};
}

}  // namespace fern
