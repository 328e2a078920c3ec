// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pixels as 32-bit words 0xAARRGGBB, not premultiplied: the layout of Qt's ARGB32, so that a
// decoder free of Qt can write straight into a QImage's lines and the small front end can
// make thumbnails without Qt at all. A view is lines of such words at a stride; an image
// owns its words.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace fern {

inline constexpr uint32_t argb(int r, int g, int b, int a = 255)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
inline constexpr int alphaOf(uint32_t p) { return int(p >> 24); }
inline constexpr int redOf(uint32_t p) { return int((p >> 16) & 0xFF); }
inline constexpr int greenOf(uint32_t p) { return int((p >> 8) & 0xFF); }
inline constexpr int blueOf(uint32_t p) { return int(p & 0xFF); }

struct RgbaView {
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
    size_t stride = 0;  // words from one line to the next

    uint32_t* line(int y) const { return bits + size_t(y) * stride; }
    bool isNull() const { return bits == nullptr; }
};

class RgbaImage {
public:
    RgbaImage() = default;
    // Transparent black; null (no pixels) when the memory cannot be had.
    RgbaImage(int width, int height)
    {
        if (width <= 0 || height <= 0)
            return;
        try {
            pixels_.assign(size_t(width) * size_t(height), 0);
        } catch (const std::bad_alloc&) {
            return;
        }
        width_ = width;
        height_ = height;
    }

    bool isNull() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* line(int y) { return pixels_.data() + size_t(y) * size_t(width_); }
    const uint32_t* line(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }
    uint32_t pixel(int x, int y) const { return line(y)[x]; }
    RgbaView view() { return {pixels_.data(), width_, height_, size_t(width_)}; }

private:
    std::vector<uint32_t> pixels_;
    int width_ = 0, height_ = 0;
};

}  // namespace fern
