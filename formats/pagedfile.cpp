// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagedfile.h"

#include "posixfile.h"

#include <cstring>
#include <unistd.h>

namespace fern {

// Looks the page up among those held; when the cache is full, the page held longest is dropped,
// since a hit does not move a page forward. read copies from each page before asking for the next
// one.
const unsigned char* PagedFile::page(uint64_t index) const
{
    for (const auto& [at, bytes] : pages_) {
        if (at == index)
            return bytes.data();
    }
    if (pages_.size() >= kMaxPages)
        pages_.erase(pages_.begin());
    pages_.emplace_back(index, std::array<unsigned char, kPage>{});
    auto& bytes = pages_.back().second;
    // The last page may be short: only the bytes up to size_ are read, and the rest of its array
    // stays zero.
    const size_t want = size_t(std::min<uint64_t>(kPage, size_ - index * kPage));
    if (!readAt(fd_, index * kPage, bytes.data(), want)) {
        // A failed read leaves nothing cached, so a later call tries the disk again instead of
        // finding zeros.
        pages_.pop_back();
        return nullptr;
    }
    return bytes.data();
}

bool PagedFile::read(uint64_t offset, unsigned char* out, size_t length) const
{
    // A range that has() rejects writes nothing to out.
    if (!has(offset, length))
        return false;
    while (length > 0) {
        const unsigned char* p = page(offset / kPage);
        if (!p)
            return false;
        // A range may cross page boundaries: starting one byte before a page's end, a 4-byte read
        // takes 1 byte from that page and 3 from the next.
        size_t in = size_t(offset % kPage);
        size_t n = std::min(length, kPage - in);
        std::memcpy(out, p + in, n);
        out += n;
        offset += n;
        length -= n;
    }
    return true;
}

std::optional<uint8_t> PagedFile::u8(uint64_t at) const
{
    unsigned char b;
    return read(at, &b, 1) ? std::optional<uint8_t>(b) : std::nullopt;
}

std::optional<uint16_t> PagedFile::u16(uint64_t at) const
{
    unsigned char b[2];
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return read(at, b, 2) ? std::optional<uint16_t>(uint16_t(b[0] | (b[1] << 8))) : std::nullopt;
}

std::optional<uint32_t> PagedFile::u32(uint64_t at) const
{
    unsigned char b[4];
    if (!read(at, b, 4))
        return std::nullopt;
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

bool PagedFile::startsWith(const char* magic, size_t n, uint64_t at) const
{
    unsigned char b[16];
    // A magic longer than 16 bytes is never matched.
    if (n > sizeof b || !read(at, b, n))
        return false;
    return std::memcmp(b, magic, n) == 0;
}

ByteView PagedFile::sub(uint64_t offset, uint64_t length) const
{
    // Icon data is small; anything claiming more than a few MB is not read.
    if (!has(offset, length) || length > (64u << 20))
        return {};
    // The bytes are copied out of the cache and kept in blobs_, which the returned view points
    // into; a range refused above or a failed read gives an empty view.
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    if (!read(offset, bytes.data(), bytes.size()))
        return {};
    blobs_.push_back(std::move(bytes));
    return ByteView(blobs_.back().data(), blobs_.back().size());
}

}  // namespace fern
