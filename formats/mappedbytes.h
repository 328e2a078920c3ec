// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A regular file's bytes mapped read-only, so that readers touch only the pages they look
// at: the icon count of a 200 MB library costs what the count of a 1 MB one does. Free of
// Qt; failures carry the classic error number.
//
// A mapped file may shrink while it is read (another program truncates or rewrites it); a
// read past its new end would stop the process with SIGBUS. Here such a read finds zeros
// instead and the mapping remembers it: the reader's answer is then not the file's, and
// shrank() tells the caller to report the file as damaged. The bytes keep the speed of a
// plain mapping; only a read that meets a missing page pays for a signal.

#include "bytereader.h"

#include <string>

namespace fern {

struct FileFailure {
    int number;  // classic error number
};

class MappedBytes {
public:
    // Throws FileFailure when path is missing, not a regular file, or cannot be read.
    explicit MappedBytes(const std::string& path);
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    ByteView bytes() const { return view_; }
    // True once a read of bytes() went past the file's end because the file shrank after it
    // was opened: whatever was read from them since may be zeros rather than the file.
    bool shrank() const;
    // Throws FileFailure (invalid picture) when the file shrank while it was read.
    void checkWhole() const;

private:
    void* map_ = nullptr;
    size_t size_ = 0;
    int slot_ = -1;                  // the mapping's place among those the fault handler knows
    std::string copy_;               // the bytes read whole, when no place was free
    ByteView view_;
};

// Gives back the whole pages of part that lie in the mapping of a MappedBytes alive now: they
// leave the process's resident memory, and a later read of them maps them again from the
// page cache, so a reader that streams through a large file holds only the pages it is at.
// Bytes of any other memory, a heap copy included, are left alone.
void releaseMappedPages(ByteView part);

}  // namespace fern
