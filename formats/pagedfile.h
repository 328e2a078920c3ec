// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file read in 4 KB pages on demand with pread, offering the same checked reads as
// ByteView. Used where only a few headers of a possibly huge file are needed (the icon
// count of an executable): unlike a mapping, its cost does not grow with the file's size.

#include "bytereader.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace fern {

class PagedFile {
public:
    PagedFile(int fd, uint64_t size) : fd_(fd), size_(size) {}

    uint64_t size() const { return size_; }
    bool has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    std::optional<uint8_t> u8(uint64_t at) const;
    std::optional<uint16_t> u16(uint64_t at) const;
    std::optional<uint32_t> u32(uint64_t at) const;
    // For ranges checked with has() beforehand; an I/O failure reads as zeros.
    uint16_t le16(size_t at) const { return u16(at).value_or(0); }
    uint32_t le32(size_t at) const { return u32(at).value_or(0); }
    bool startsWith(const char* magic, size_t n, uint64_t at = 0) const;
    // The bytes [offset, offset + length), read into memory this object keeps; empty when
    // the range does not fit or cannot be read.
    ByteView sub(uint64_t offset, uint64_t length) const;

private:
    bool read(uint64_t offset, unsigned char* out, size_t length) const;
    const unsigned char* page(uint64_t index) const;

    static constexpr size_t kPage = 4096;
    static constexpr size_t kMaxPages = 64;
    int fd_;
    uint64_t size_;
    mutable std::vector<std::pair<uint64_t, std::array<unsigned char, kPage>>> pages_;
    mutable std::deque<std::vector<unsigned char>> blobs_;
};

}  // namespace fern
