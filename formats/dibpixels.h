// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pixels of a device-independent bitmap, decoded without Qt into 0xAARRGGBB words: every
// header form, depths 1, 4, 8, 16, 24 and 32, RLE4, RLE8 and bit fields, bottom-up and
// top-down, and the AND mask of icons. The Qt decoders (dib.h) and the small front end's
// thumbnails both decode through here.

#include "bytereader.h"
#include "diblayout.h"
#include "rgbaimage.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace fern {

// Reads length bytes at offset (within the DIB) into `into`; false when they cannot be read.
using RowReader = std::function<bool(uint64_t offset, size_t length, unsigned char* into)>;

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class DibPixels {
public:
    // nullopt for anything malformed or truncated (run-length data may be cut short).
    // pixelOffset, when given, is where the pixel data starts within dib; otherwise it
    // follows the palette. withMask: the icon layout, height doubled.
    static std::optional<DibPixels> open(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask);

    int width() const { return int(h_.width); }
    int height() const { return int(h_.height); }
    int bitCount() const { return h_.bitCount; }
    bool runLength() const { return rle_; }
    // Whether the stored pixels carry an alpha channel that may make them transparent.
    bool alphaChannel() const { return ca_.mask != 0; }

    // The pixels of region (row 0 at the top) sampled to out's size: for each output pixel the
    // source pixel at its centre. Whether any of them carried alpha; nullopt when a row could
    // not be read through reader (used for uncompressed rows only).
    std::optional<bool> decode(const PixelRect& region, RgbaView out, const RowReader* reader = nullptr) const;
    // The whole image, made opaque when no stored pixel carries alpha; whether one did.
    bool decodeAll(RgbaView out) const;
    // Whether any stored 32-bit pixel has a nonzero alpha (stops at the first).
    std::optional<bool> anyStoredAlpha(const RowReader* reader = nullptr) const;
    // The icon's AND mask into width x height bytes at stride, row 0 at the top: 255 where
    // the mask is set. A 32-bit image with alpha and no mask bit set gets its mask from color's
    // alpha (set where fully transparent). false when the mask is missing and the image
    // carries no alpha: such an icon cannot be shown.
    bool decodeMask(unsigned char* bits, size_t stride, bool hasAlpha, const RgbaView& color) const;
    // The whole image averaged over factor x factor blocks into out, which holds
    // (width / factor) x (height / factor) pixels, one row decoded at a time. false when a row
    // could not be read.
    bool boxReduce(int factor, RgbaView out, const RowReader* reader = nullptr) const;

    // Spreads a masked channel over 0..255.
    struct Channel {
        uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
        explicit Channel(uint32_t m = 0);
        int operator()(uint32_t px) const
        {
            if (!mask)
                return 0;
            uint32_t v = (px & mask) >> shift;
            if (bits >= 8)
                return int(v >> (bits - 8));
            uint32_t max = (1u << bits) - 1;
            return int((v * 255 + max / 2) / max);
        }
    };

private:
    DibPixels() = default;
    template <class Sink>
    void walkRle(Sink& sink) const;

    ByteView dib_;
    dibheader::Header h_;
    bool rle_ = false;
    std::vector<uint32_t> palette_;
    uint64_t at_ = 0;      // the pixel data
    uint64_t stride_ = 0;  // bytes per stored row
    Channel cr_, cg_, cb_, ca_;
};

// A 32-bit image whose alpha is zero throughout carries none: it is shown opaque.
void makeOpaque(RgbaView image);

}  // namespace fern
