// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bounds-checked little-endian view over bytes. Every format reader reads through it, so
// that no count, size or offset in a hostile file can reach past the data.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace fern {

class ByteView {
public:
    ByteView() = default;
    ByteView(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    ByteView(const char* data, size_t size) : data_(reinterpret_cast<const unsigned char*>(data)), size_(size) {}

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // True when [offset, offset + length) lies inside the view; safe against overflow.
    bool has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

    // The part [offset, offset + length), or an empty view when it does not fit.
    ByteView sub(uint64_t offset, uint64_t length) const
    {
        return has(offset, length) ? ByteView(data_ + offset, size_t(length)) : ByteView();
    }
    // From offset to the end (empty when past it).
    ByteView from(uint64_t offset) const { return offset <= size_ ? ByteView(data_ + offset, size_ - offset) : ByteView(); }

    std::optional<uint8_t> u8(uint64_t at) const
    {
        if (!has(at, 1))
            return std::nullopt;
        return data_[at];
    }
    std::optional<uint16_t> u16(uint64_t at) const
    {
        if (!has(at, 2))
            return std::nullopt;
        return uint16_t(data_[at] | (data_[at + 1] << 8));
    }
    std::optional<uint16_t> be16(uint64_t at) const
    {
        if (!has(at, 2))
            return std::nullopt;
        return uint16_t((data_[at] << 8) | data_[at + 1]);
    }
    std::optional<uint32_t> u32(uint64_t at) const
    {
        if (!has(at, 4))
            return std::nullopt;
        return uint32_t(data_[at]) | (uint32_t(data_[at + 1]) << 8) | (uint32_t(data_[at + 2]) << 16) |
               (uint32_t(data_[at + 3]) << 24);
    }
    std::optional<uint32_t> be32(uint64_t at) const
    {
        if (!has(at, 4))
            return std::nullopt;
        return (uint32_t(data_[at]) << 24) | (uint32_t(data_[at + 1]) << 16) | (uint32_t(data_[at + 2]) << 8) |
               uint32_t(data_[at + 3]);
    }
    std::optional<int16_t> i16(uint64_t at) const
    {
        auto v = u16(at);
        return v ? std::optional<int16_t>(int16_t(*v)) : std::nullopt;
    }
    std::optional<int32_t> i32(uint64_t at) const
    {
        auto v = u32(at);
        return v ? std::optional<int32_t>(int32_t(*v)) : std::nullopt;
    }
    bool startsWith(const char* magic, size_t n, uint64_t at = 0) const
    {
        return has(at, n) && std::memcmp(data_ + at, magic, n) == 0;
    }

    // Unchecked reads for inner loops whose range was checked once beforehand.
    uint16_t le16(size_t at) const { return uint16_t(data_[at] | (data_[at + 1] << 8)); }
    uint32_t le32(size_t at) const
    {
        return uint32_t(data_[at]) | (uint32_t(data_[at + 1]) << 8) | (uint32_t(data_[at + 2]) << 16) |
               (uint32_t(data_[at + 3]) << 24);
    }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

// Images no reader may allocate beyond: generous for real pictures, far below gigabytes.
inline constexpr int kMaxImageSide = 32768;
inline constexpr int64_t kMaxImagePixels = int64_t(64) * 1024 * 1024;

inline bool imageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

}  // namespace fern
