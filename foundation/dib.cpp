#include "dib.h"

#include "dibheader.h"
#include "iconimage.h"

#include <array>
#include <vector>

namespace fern {

namespace {

using dibheader::BiAlphaBitfields;
using dibheader::BiBitfields;
using dibheader::BiRgb;
using dibheader::BiRle4;
using dibheader::BiRle8;
using dibheader::Header;

// Spreads a masked channel over 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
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

bool decodeRle(ByteView src, const Header& h, std::vector<uint8_t>& indices)
{
    const int64_t w = h.width, rows = h.height;
    indices.assign(size_t(w * rows), 0);
    int64_t x = 0, y = 0;  // y counts from the bottom row
    size_t i = 0;
    const bool four = h.compression == BiRle4;
    auto put = [&](int value) {
        if (x < w && y < rows)
            indices[size_t((rows - 1 - y) * w + x)] = uint8_t(value);
        ++x;
    };
    while (i + 1 < src.size()) {
        unsigned count = src.data()[i], value = src.data()[i + 1];
        i += 2;
        if (count > 0) {
            for (unsigned k = 0; k < count && x < w; ++k)
                put(four ? ((k & 1) ? (value & 15) : (value >> 4)) : int(value));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            if (i + 1 >= src.size())
                return true;
            x += src.data()[i];
            y += src.data()[i + 1];
            i += 2;
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            size_t bytes = four ? (value + 1) / 2 : value;
            if (!src.has(i, bytes))
                return true;  // cut short: keep what was decoded
            for (unsigned k = 0; k < value; ++k) {
                unsigned b = src.data()[i + (four ? k / 2 : k)];
                put(four ? ((k & 1) ? (b & 15) : (b >> 4)) : int(b));
            }
            i += bytes + (bytes & 1);
        }
        if (y >= rows)
            return true;
    }
    return true;
}

}  // namespace

std::optional<DibImage> decodeDib(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask)
{
    auto hdr = dibheader::readHeader(dib);
    if (!hdr)
        return std::nullopt;
    Header h = *hdr;
    if (withMask) {
        if (h.topDown)
            return std::nullopt;
        h.height /= 2;
    }
    if (!imageSizeAllowed(h.width, h.height))
        return std::nullopt;
    const bool rle = h.compression == BiRle8 || h.compression == BiRle4;
    if (rle && (h.topDown || withMask || (h.compression == BiRle8) != (h.bitCount == 8) ||
                (h.compression == BiRle4) != (h.bitCount == 4)))
        return std::nullopt;
    const bool fields = h.compression == BiBitfields || h.compression == BiAlphaBitfields;
    if (!rle && !fields && h.compression != BiRgb)
        return std::nullopt;
    if (fields && h.bitCount != 16 && h.bitCount != 32)
        return std::nullopt;

    uint64_t at = h.headerSize;
    if (fields && h.headerSize == 40) {
        int n = h.compression == BiAlphaBitfields ? 4 : 3;
        if (!dib.has(at, uint64_t(n) * 4))
            return std::nullopt;
        for (int k = 0; k < n; ++k)
            h.masks[size_t(k)] = dib.le32(size_t(at) + size_t(k) * 4);
        if (n == 3)
            h.masks[3] = 0;
        at += uint64_t(n) * 4;
    }

    std::vector<QRgb> palette;
    if (h.bitCount <= 8) {
        uint64_t entries = h.colorsUsed ? h.colorsUsed : (1u << h.bitCount);
        if (h.core)
            entries = 1u << h.bitCount;
        entries = std::min<uint64_t>(entries, 256);
        const int stride = h.core ? 3 : 4;
        // Some writers claim more colours than they store; read what is there.
        uint64_t limit = pixelOffset ? *pixelOffset : dib.size();
        for (uint64_t k = 0; k < entries && dib.has(at + k * stride, 3) && at + k * stride + 3 <= limit; ++k) {
            const unsigned char* p = dib.data() + at + k * stride;
            palette.push_back(qRgb(p[2], p[1], p[0]));
        }
        if (palette.empty())
            return std::nullopt;
        at += entries * stride;
        palette.resize(256, palette.empty() ? qRgb(0, 0, 0) : qRgb(0, 0, 0));
    }
    if (pixelOffset)
        at = *pixelOffset;

    const int64_t w = h.width, rows = h.height;
    const uint64_t stride = uint64_t((w * h.bitCount + 31) / 32) * 4;
    DibImage out;
    out.bitCount = h.bitCount;
    out.image = QImage(int(w), int(rows), QImage::Format_ARGB32);
    if (out.image.isNull())
        return std::nullopt;

    if (rle) {
        std::vector<uint8_t> idx;
        ByteView src = dib.from(at);
        if (src.empty())
            return std::nullopt;
        decodeRle(src, h, idx);
        for (int64_t y = 0; y < rows; ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(int(y)));
            for (int64_t x = 0; x < w; ++x)
                line[x] = palette[idx[size_t(y * w + x)]];
        }
        return out;
    }

    // Rows may lack the padding of the very last one, as many writers leave it off.
    const uint64_t lastRow = uint64_t((w * h.bitCount + 7) / 8);
    if (!dib.has(at, stride * uint64_t(rows - 1) + lastRow))
        return std::nullopt;

    Channel cr, cg, cb, ca;
    if (h.bitCount == 16 || h.bitCount == 32) {
        if (fields) {
            cr = Channel(h.masks[0]);
            cg = Channel(h.masks[1]);
            cb = Channel(h.masks[2]);
            ca = Channel(h.masks[3]);
        } else if (h.bitCount == 16) {
            cr = Channel(0x7C00);
            cg = Channel(0x03E0);
            cb = Channel(0x001F);
        } else {
            cr = Channel(0x00FF0000);
            cg = Channel(0x0000FF00);
            cb = Channel(0x000000FF);
            ca = Channel(withMask ? 0xFF000000 : 0);  // icons carry alpha; plain BMP files don't
        }
    }

    bool anyAlpha = false;
    for (int64_t r = 0; r < rows; ++r) {
        const unsigned char* src = dib.data() + at + uint64_t(r) * stride;
        int64_t y = h.topDown ? r : rows - 1 - r;
        auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(int(y)));
        for (int64_t x = 0; x < w; ++x) {
            QRgb c;
            switch (h.bitCount) {
            case 1: c = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: c = palette[(x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4)]; break;
            case 8: c = palette[src[x]]; break;
            case 16: {
                uint32_t px = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                c = qRgba(cr(px), cg(px), cb(px), ca.mask ? ca(px) : 255);
                break;
            }
            case 24: c = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            default: {
                const unsigned char* p = src + 4 * x;
                uint32_t px = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
                int a = ca.mask ? ca(px) : 255;
                anyAlpha = anyAlpha || (ca.mask && a != 0);
                c = qRgba(cr(px), cg(px), cb(px), a);
            }
            }
            line[x] = c;
        }
    }
    // A 32-bit image whose alpha is zero throughout carries none: treat it as opaque.
    if (ca.mask && !anyAlpha) {
        for (int y = 0; y < out.image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(y));
            for (int x = 0; x < out.image.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    out.hasAlpha = ca.mask && anyAlpha;

    if (withMask) {
        out.mask = QImage(int(w), int(rows), QImage::Format_Grayscale8);
        const uint64_t maskStride = uint64_t((w + 31) / 32) * 4;
        const uint64_t maskAt = at + stride * uint64_t(rows);
        // 32-bit icons often omit a usable mask; their alpha then decides.
        const bool maskPresent = dib.has(maskAt, maskStride * uint64_t(rows));
        bool anyMaskBit = false;
        for (int64_t r = 0; r < rows; ++r) {
            uchar* line = out.mask.scanLine(int(rows - 1 - r));
            for (int64_t x = 0; x < w; ++x) {
                bool bit = false;
                if (maskPresent)
                    bit = (dib.data()[maskAt + uint64_t(r) * maskStride + uint64_t(x >> 3)] >> (7 - (x & 7))) & 1;
                anyMaskBit = anyMaskBit || bit;
                line[x] = bit ? 255 : 0;
            }
        }
        if (!maskPresent && !out.hasAlpha)
            return std::nullopt;
        if (out.hasAlpha && !anyMaskBit)
            out.mask = maskFromAlpha(out.image);
    }
    return out;
}

}  // namespace fern
