#include "dib.h"

#include "boxreduce.h"
#include "dibheader.h"
#include "diblayout.h"
#include "iconimage.h"

#include <array>
#include <vector>

namespace fern {

namespace {

using dibheader::BiRle4;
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

// A DIB whose header, palette and channel masks have been read and whose pixel data has been
// found to be there (all of it, unless run-length encoded).
struct Layout {
    Header h;
    bool rle = false;
    std::vector<QRgb> palette;
    uint64_t at = 0;      // the pixel data
    uint64_t stride = 0;  // bytes per stored row
    Channel cr, cg, cb, ca;
};

std::optional<Layout> readLayout(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask)
{
    auto where = readDibLayout(dib, pixelOffset, withMask);
    if (!where || !where->pixelsPresent)
        return std::nullopt;
    Layout l;
    const Header& h = l.h = where->h;
    l.rle = where->rle;
    l.at = where->at;
    l.stride = where->stride;
    if (h.bitCount <= 8) {
        for (int k = 0; k < where->paletteStored; ++k) {
            const unsigned char* p = dib.data() + where->paletteAt + uint64_t(k) * uint64_t(where->paletteStride);
            l.palette.push_back(qRgb(p[2], p[1], p[0]));
        }
        l.palette.resize(256, qRgb(0, 0, 0));
    }
    if (h.bitCount == 16 || h.bitCount == 32) {
        if (where->fields) {
            l.cr = Channel(h.masks[0]);
            l.cg = Channel(h.masks[1]);
            l.cb = Channel(h.masks[2]);
            l.ca = Channel(h.masks[3]);
        } else if (h.bitCount == 16) {
            l.cr = Channel(0x7C00);
            l.cg = Channel(0x03E0);
            l.cb = Channel(0x001F);
        } else {
            l.cr = Channel(0x00FF0000);
            l.cg = Channel(0x0000FF00);
            l.cb = Channel(0x000000FF);
            l.ca = Channel(withMask ? 0xFF000000 : 0);  // icons carry alpha; plain BMP files don't
        }
    }
    return l;
}

// For each output column (row) the source column (row, counted from the top) at its centre.
std::vector<int> sampled(int from, int length, int out)
{
    std::vector<int> at(static_cast<size_t>(out));
    if (out == length) {  // every one: no division per pixel
        for (int i = 0; i < out; ++i)
            at[size_t(i)] = from + i;
        return at;
    }
    for (int i = 0; i < out; ++i)
        at[size_t(i)] = from + int((int64_t(2 * i + 1) * length) / (int64_t(2) * out));
    return at;
}

// Walks run-length data in the order it is stored, from the bottom row up: sink.row(y) each
// time the position moves to stored row y (from the bottom; rows beyond the bitmap included,
// so that a sink can finish), sink.pixel(x, index) for each pixel inside a row's width.
// Pixels and rows the runs skip are left to the sink. Data cut short ends the walk with what
// was decoded.
template <class Sink>
void walkRle(ByteView src, const Layout& l, Sink& sink)
{
    const int64_t w = l.h.width, rows = l.h.height;
    const bool four = l.h.compression == BiRle4;
    int64_t x = 0, y = 0;
    sink.row(0);
    size_t i = 0;
    while (i + 1 < src.size()) {
        unsigned count = src.data()[i], value = src.data()[i + 1];
        i += 2;
        if (count > 0) {
            for (unsigned k = 0; k < count && x < w; ++k, ++x)
                sink.pixel(x, four ? ((k & 1) ? (value & 15) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            sink.row(++y);
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta
            if (i + 1 >= src.size())
                return;
            x += src.data()[i];
            if (src.data()[i + 1])
                sink.row(y += src.data()[i + 1]);
            i += 2;
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            size_t bytes = four ? (value + 1) / 2 : value;
            if (!src.has(i, bytes))
                return;
            for (unsigned k = 0; k < value && x < w; ++k, ++x) {
                unsigned b = src.data()[i + (four ? k / 2 : k)];
                sink.pixel(x, four ? ((k & 1) ? (b & 15) : (b >> 4)) : b);
            }
            i += bytes + (bytes & 1);
        }
        if (y >= rows)
            return;
    }
}

// Decodes the run-length data straight into the output: only pixels that land on a sampled
// row and column are stored, so neither the work nor the memory follows the claimed size.
void decodeRle(ByteView src, const Layout& l, const QRect& region, QImage& out)
{
    struct Sampler {
        const Layout& l;
        const QRect& region;
        QImage& out;
        std::vector<int> colOut, rowOut;
        QRgb* line = nullptr;
        void row(int64_t y)
        {
            line = nullptr;
            const int64_t top = l.h.height - 1 - y - region.y();
            if (y < l.h.height && top >= 0 && top < region.height() && rowOut[size_t(top)] >= 0)
                line = reinterpret_cast<QRgb*>(out.scanLine(rowOut[size_t(top)]));
        }
        void pixel(int64_t x, unsigned index)
        {
            const int64_t cx = x - region.x();
            if (line && cx >= 0 && cx < region.width() && colOut[size_t(cx)] >= 0)
                line[colOut[size_t(cx)]] = l.palette[index];
        }
    } sampler{l, region, out, std::vector<int>(size_t(region.width()), -1),
              std::vector<int>(size_t(region.height()), -1)};
    const std::vector<int> xs = sampled(region.x(), region.width(), out.width());
    const std::vector<int> ys = sampled(region.y(), region.height(), out.height());
    for (int i = 0; i < out.width(); ++i)
        sampler.colOut[size_t(xs[size_t(i)] - region.x())] = i;
    for (int j = 0; j < out.height(); ++j)
        sampler.rowOut[size_t(ys[size_t(j)] - region.y())] = j;
    walkRle(src, l, sampler);
}

// Hands every row of run-length data, whole, to reducer, the bottom one first: one row of
// memory however large the bitmap claims to be.
void reduceRle(ByteView src, const Layout& l, BoxReducer& reducer)
{
    struct Rows {
        const Layout& l;
        BoxReducer& reducer;
        std::vector<QRgb> line;
        int64_t current = 0;  // the stored row being filled
        void row(int64_t y)
        {
            for (const int64_t end = std::min<int64_t>(y, l.h.height); current < end; ++current) {
                reducer.addRow(line.data());
                std::fill(line.begin(), line.end(), l.palette[0]);  // skipped pixels take colour 0
            }
        }
        void pixel(int64_t x, unsigned index) { line[size_t(x)] = l.palette[index]; }
    } rows{l, reducer, std::vector<QRgb>(size_t(l.h.width), l.palette[0])};
    walkRle(src, l, rows);
    rows.row(l.h.height);
}

// Where the stored rows come from: straight from the bytes, or read one at a time through a
// RowReader into a buffer of one row.
class RowSource {
public:
    RowSource(ByteView dib, const Layout& l, const RowReader* reader) : dib_(dib), l_(l), reader_(reader)
    {
        if (reader_)
            buffer_.resize(size_t(rowBytes()));
    }
    // Stored row r (0 is the first in the data); nullptr when it cannot be read.
    const unsigned char* row(int64_t r)
    {
        const uint64_t at = l_.at + uint64_t(r) * l_.stride;
        if (!reader_)
            return dib_.data() + at;
        return (*reader_)(at, buffer_.size(), buffer_.data()) ? buffer_.data() : nullptr;
    }

private:
    // The pixels of a row without its padding, which the last row may lack.
    uint64_t rowBytes() const { return uint64_t((l_.h.width * l_.h.bitCount + 7) / 8); }
    ByteView dib_;
    const Layout& l_;
    const RowReader* reader_;
    std::vector<unsigned char> buffer_;
};

// The sampled pixels of region into out; whether any pixel carried alpha. nullopt when a row
// could not be read.
std::optional<bool> decodePixels(ByteView dib, const Layout& l, const QRect& region, QImage& out,
                                 const RowReader* reader = nullptr)
{
    if (l.rle) {
        out.fill(l.palette[0]);  // pixels the runs skip take colour 0
        decodeRle(dib.from(l.at), l, region, out);
        return false;
    }
    const std::vector<int> xs = sampled(region.x(), region.width(), out.width());
    const std::vector<int> ys = sampled(region.y(), region.height(), out.height());
    const int64_t rows = l.h.height;
    const std::vector<QRgb>& palette = l.palette;
    RowSource source(dib, l, reader);
    bool anyAlpha = false;
    for (int j = 0; j < out.height(); ++j) {
        const int64_t y = ys[size_t(j)];
        const unsigned char* src = source.row(l.h.topDown ? y : rows - 1 - y);
        if (!src)
            return std::nullopt;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < out.width(); ++i) {
            const int64_t x = xs[size_t(i)];
            QRgb c;
            switch (l.h.bitCount) {
            case 1: c = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: c = palette[(x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4)]; break;
            case 8: c = palette[src[x]]; break;
            case 16: {
                uint32_t px = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                c = qRgba(l.cr(px), l.cg(px), l.cb(px), l.ca.mask ? l.ca(px) : 255);
                break;
            }
            case 24: c = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            default: {
                const unsigned char* p = src + 4 * x;
                uint32_t px = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
                int a = l.ca.mask ? l.ca(px) : 255;
                anyAlpha = anyAlpha || (l.ca.mask && a != 0);
                c = qRgba(l.cr(px), l.cg(px), l.cb(px), a);
            }
            }
            line[i] = c;
        }
    }
    return l.ca.mask && anyAlpha;
}

// A 32-bit image whose alpha is zero throughout carries none: it is shown opaque.
void makeOpaque(QImage& out)
{
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] |= 0xFF000000u;
    }
}

// Whether any stored 32-bit pixel has a nonzero alpha: what the whole decode decides opacity
// by. Stops at the first such pixel.
std::optional<bool> anyStoredAlpha(ByteView dib, const Layout& l, const RowReader* reader)
{
    if (!l.ca.mask || l.h.bitCount != 32)
        return false;
    RowSource source(dib, l, reader);
    for (int64_t r = 0; r < l.h.height; ++r) {
        const unsigned char* src = source.row(r);
        if (!src)
            return std::nullopt;
        for (int64_t x = 0; x < l.h.width; ++x) {
            const unsigned char* p = src + 4 * x;
            const uint32_t px = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            if (l.ca(px) != 0)
                return true;
        }
    }
    return false;
}

}  // namespace

std::optional<DibImage> decodeDib(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask)
{
    auto layout = readLayout(dib, pixelOffset, withMask);
    if (!layout)
        return std::nullopt;
    const Layout& l = *layout;
    const int64_t w = l.h.width, rows = l.h.height;
    DibImage out;
    out.bitCount = l.h.bitCount;
    out.image = QImage(int(w), int(rows), QImage::Format_ARGB32);
    if (out.image.isNull())
        return std::nullopt;
    out.hasAlpha = *decodePixels(dib, l, QRect(0, 0, int(w), int(rows)), out.image);
    if (l.ca.mask && !out.hasAlpha)
        makeOpaque(out.image);

    if (withMask) {
        out.mask = QImage(int(w), int(rows), QImage::Format_Grayscale8);
        if (out.mask.isNull())
            return std::nullopt;
        const uint64_t maskStride = uint64_t((w + 31) / 32) * 4;
        const uint64_t maskAt = l.at + l.stride * uint64_t(rows);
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
        if (out.mask.isNull())
            return std::nullopt;
    }
    return out;
}

std::optional<QImage> decodeDibPart(ByteView dib, std::optional<uint64_t> pixelOffset, const QRect& region,
                                    QSize size)
{
    auto layout = readLayout(dib, pixelOffset, false);
    if (!layout)
        return std::nullopt;
    const QRect whole(0, 0, int(layout->h.width), int(layout->h.height));
    if (region.isEmpty() || !whole.contains(region) || size.isEmpty() || size.width() > region.width() ||
        size.height() > region.height())
        return std::nullopt;
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return std::nullopt;
    if (!*decodePixels(dib, *layout, region, out) && layout->ca.mask)
        makeOpaque(out);
    return out;
}

std::optional<QImage> decodeDibReduced(ByteView dib, std::optional<uint64_t> pixelOffset, QSize size,
                                       const RowReader* reader)
{
    auto layout = readLayout(dib, pixelOffset, false);
    if (!layout)
        return std::nullopt;
    const Layout& l = *layout;
    const QRect whole(0, 0, int(l.h.width), int(l.h.height));
    if (size.isEmpty() || size.width() > whole.width() || size.height() > whole.height())
        return std::nullopt;
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return std::nullopt;
    // Opacity follows every stored pixel, as in the whole decode; the pixels not sampled are
    // looked at only when none of the sampled ones had alpha.
    if (l.rle)
        reader = nullptr;  // the runs are walked in the bytes
    const std::optional<bool> sampledAlpha = decodePixels(dib, l, whole, out, reader);
    if (!sampledAlpha)
        return std::nullopt;
    if (l.ca.mask && !*sampledAlpha) {
        const std::optional<bool> stored = anyStoredAlpha(dib, l, reader);
        if (!stored)
            return std::nullopt;
        if (!*stored)
            makeOpaque(out);
    }
    return out;
}

std::optional<QImage> decodeDibBoxReduced(ByteView dib, std::optional<uint64_t> pixelOffset, int factor,
                                          const RowReader* reader)
{
    auto layout = readLayout(dib, pixelOffset, false);
    if (!layout)
        return std::nullopt;
    const Layout& l = *layout;
    const int w = int(l.h.width), h = int(l.h.height);
    if (factor < 1 || factor > w || factor > h)
        return std::nullopt;
    if (l.rle) {
        BoxReducer reducer(w, h, factor, BoxReducer::BottomUp);
        if (reducer.image().isNull())
            return std::nullopt;
        reduceRle(dib.from(l.at), l, reducer);
        return reducer.image();
    }
    // As in the whole decode, a bitmap whose alpha is zero throughout is opaque: that is known
    // before the first row is averaged.
    bool opaque = false;
    if (l.ca.mask) {
        const std::optional<bool> stored = anyStoredAlpha(dib, l, reader);
        if (!stored)
            return std::nullopt;
        opaque = !*stored;
    }
    BoxReducer reducer(w, h, factor);
    QImage line(w, 1, QImage::Format_ARGB32);
    if (reducer.image().isNull() || line.isNull())
        return std::nullopt;
    for (int y = 0; y < (h / factor) * factor; ++y) {
        if (!decodePixels(dib, l, QRect(0, y, w, 1), line, reader))
            return std::nullopt;
        if (opaque)
            makeOpaque(line);
        reducer.addRow(reinterpret_cast<const QRgb*>(line.constScanLine(0)));
    }
    return reducer.image();
}

}  // namespace fern
