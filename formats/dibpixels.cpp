// SPDX-License-Identifier: GPL-3.0-or-later
#include "dibpixels.h"

#include "rgbareducer.h"

#include <algorithm>

namespace fern {

using dibheader::BiRle4;

namespace {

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

}  // namespace

DibPixels::Channel::Channel(uint32_t m) : mask(m)
{
    if (!m)
        return;
    while (!((m >> shift) & 1))
        ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
        ++bits;
}

std::optional<DibPixels> DibPixels::open(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask)
{
    auto where = readDibLayout(dib, pixelOffset, withMask);
    if (!where || !where->pixelsPresent)
        return std::nullopt;
    DibPixels l;
    l.dib_ = dib;
    const dibheader::Header& h = l.h_ = where->h;
    l.rle_ = where->rle;
    l.at_ = where->at;
    l.stride_ = where->stride;
    if (h.bitCount <= 8) {
        for (int k = 0; k < where->paletteStored; ++k) {
            const unsigned char* p = dib.data() + where->paletteAt + uint64_t(k) * uint64_t(where->paletteStride);
            l.palette_.push_back(argb(p[2], p[1], p[0]));
        }
        l.palette_.resize(256, argb(0, 0, 0));
    }
    if (h.bitCount == 16 || h.bitCount == 32) {
        if (where->fields) {
            l.cr_ = Channel(h.masks[0]);
            l.cg_ = Channel(h.masks[1]);
            l.cb_ = Channel(h.masks[2]);
            l.ca_ = Channel(h.masks[3]);
        } else if (h.bitCount == 16) {
            l.cr_ = Channel(0x7C00);
            l.cg_ = Channel(0x03E0);
            l.cb_ = Channel(0x001F);
        } else {
            l.cr_ = Channel(0x00FF0000);
            l.cg_ = Channel(0x0000FF00);
            l.cb_ = Channel(0x000000FF);
            l.ca_ = Channel(withMask ? 0xFF000000 : 0);  // icons carry alpha; plain BMP files don't
        }
    }
    return l;
}

// Walks run-length data in the order it is stored, from the bottom row up: sink.row(y) each
// time the position moves to stored row y (from the bottom; rows beyond the bitmap included,
// so that a sink can finish), sink.pixel(x, index) for each pixel inside a row's width.
// Pixels and rows the runs skip are left to the sink. Data cut short ends the walk with what
// was decoded.
template <class Sink>
void DibPixels::walkRle(Sink& sink) const
{
    const ByteView src = dib_.from(at_);
    const int64_t w = h_.width, rows = h_.height;
    const bool four = h_.compression == BiRle4;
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

namespace {

// Where the stored rows come from: straight from the bytes, or read one at a time through a
// RowReader into a buffer of one row.
class RowSource {
public:
    RowSource(ByteView dib, uint64_t at, uint64_t stride, uint64_t rowBytes, const RowReader* reader)
        : dib_(dib), at_(at), stride_(stride), reader_(reader)
    {
        if (reader_)
            buffer_.resize(size_t(rowBytes));
    }
    // Stored row r (0 is the first in the data); nullptr when it cannot be read.
    const unsigned char* row(int64_t r)
    {
        const uint64_t at = at_ + uint64_t(r) * stride_;
        if (!reader_)
            return dib_.data() + at;
        return (*reader_)(at, buffer_.size(), buffer_.data()) ? buffer_.data() : nullptr;
    }

private:
    ByteView dib_;
    uint64_t at_, stride_;
    const RowReader* reader_;
    std::vector<unsigned char> buffer_;
};

}  // namespace

std::optional<bool> DibPixels::decode(const PixelRect& region, RgbaView out, const RowReader* reader) const
{
    if (rle_) {
        // Only pixels that land on a sampled row and column are stored, so neither the work
        // nor the memory follows the claimed size; pixels the runs skip take colour 0.
        for (int y = 0; y < out.height; ++y)
            std::fill(out.line(y), out.line(y) + out.width, palette_[0]);
        struct Sampler {
            const DibPixels& l;
            const PixelRect& region;
            RgbaView out;
            std::vector<int> colOut, rowOut;
            uint32_t* line = nullptr;
            void row(int64_t y)
            {
                line = nullptr;
                const int64_t top = l.h_.height - 1 - y - region.y;
                if (y < l.h_.height && top >= 0 && top < region.height && rowOut[size_t(top)] >= 0)
                    line = out.line(rowOut[size_t(top)]);
            }
            void pixel(int64_t x, unsigned index)
            {
                const int64_t cx = x - region.x;
                if (line && cx >= 0 && cx < region.width && colOut[size_t(cx)] >= 0)
                    line[colOut[size_t(cx)]] = l.palette_[index];
            }
        } sampler{*this, region, out, std::vector<int>(size_t(region.width), -1),
                  std::vector<int>(size_t(region.height), -1)};
        const std::vector<int> xs = sampled(region.x, region.width, out.width);
        const std::vector<int> ys = sampled(region.y, region.height, out.height);
        for (int i = 0; i < out.width; ++i)
            sampler.colOut[size_t(xs[size_t(i)] - region.x)] = i;
        for (int j = 0; j < out.height; ++j)
            sampler.rowOut[size_t(ys[size_t(j)] - region.y)] = j;
        walkRle(sampler);
        return false;
    }
    const std::vector<int> xs = sampled(region.x, region.width, out.width);
    const std::vector<int> ys = sampled(region.y, region.height, out.height);
    const int64_t rows = h_.height;
    const std::vector<uint32_t>& palette = palette_;
    RowSource source(dib_, at_, stride_, uint64_t((h_.width * h_.bitCount + 7) / 8), reader);
    bool anyAlpha = false;
    for (int j = 0; j < out.height; ++j) {
        const int64_t y = ys[size_t(j)];
        const unsigned char* src = source.row(h_.topDown ? y : rows - 1 - y);
        if (!src)
            return std::nullopt;
        uint32_t* line = out.line(j);
        for (int i = 0; i < out.width; ++i) {
            const int64_t x = xs[size_t(i)];
            uint32_t c;
            switch (h_.bitCount) {
            case 1: c = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: c = palette[(x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4)]; break;
            case 8: c = palette[src[x]]; break;
            case 16: {
                uint32_t px = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                c = argb(cr_(px), cg_(px), cb_(px), ca_.mask ? ca_(px) : 255);
                break;
            }
            case 24: c = argb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            default: {
                const unsigned char* p = src + 4 * x;
                uint32_t px = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
                int a = ca_.mask ? ca_(px) : 255;
                anyAlpha = anyAlpha || (ca_.mask && a != 0);
                c = argb(cr_(px), cg_(px), cb_(px), a);
            }
            }
            line[i] = c;
        }
    }
    return ca_.mask && anyAlpha;
}

bool DibPixels::decodeAll(RgbaView out) const
{
    const bool hasAlpha = *decode(PixelRect{0, 0, width(), height()}, out);
    if (ca_.mask && !hasAlpha)
        makeOpaque(out);
    return hasAlpha;
}

std::optional<bool> DibPixels::anyStoredAlpha(const RowReader* reader) const
{
    if (!ca_.mask || h_.bitCount != 32)
        return false;
    RowSource source(dib_, at_, stride_, uint64_t(h_.width) * 4, reader);
    for (int64_t r = 0; r < h_.height; ++r) {
        const unsigned char* src = source.row(r);
        if (!src)
            return std::nullopt;
        for (int64_t x = 0; x < h_.width; ++x) {
            const unsigned char* p = src + 4 * x;
            const uint32_t px = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            if (ca_(px) != 0)
                return true;
        }
    }
    return false;
}

bool DibPixels::decodeMask(unsigned char* bits, size_t stride, bool hasAlpha, const RgbaView& color) const
{
    const int64_t w = h_.width, rows = h_.height;
    const uint64_t maskStride = uint64_t((w + 31) / 32) * 4;
    const uint64_t maskAt = at_ + stride_ * uint64_t(rows);
    // 32-bit icons often omit a usable mask; their alpha then decides.
    const bool maskPresent = dib_.has(maskAt, maskStride * uint64_t(rows));
    bool anyMaskBit = false;
    for (int64_t r = 0; r < rows; ++r) {
        unsigned char* line = bits + size_t(rows - 1 - r) * stride;
        for (int64_t x = 0; x < w; ++x) {
            bool bit = false;
            if (maskPresent)
                bit = (dib_.data()[maskAt + uint64_t(r) * maskStride + uint64_t(x >> 3)] >> (7 - (x & 7))) & 1;
            anyMaskBit = anyMaskBit || bit;
            line[x] = bit ? 255 : 0;
        }
    }
    if (!maskPresent && !hasAlpha)
        return false;
    if (hasAlpha && !anyMaskBit) {
        for (int y = 0; y < color.height; ++y) {
            const uint32_t* c = color.line(y);
            unsigned char* m = bits + size_t(y) * stride;
            for (int x = 0; x < color.width; ++x)
                m[x] = alphaOf(c[x]) == 0 ? 255 : 0;
        }
    }
    return true;
}

bool DibPixels::boxReduce(int factor, RgbaView out, const RowReader* reader) const
{
    const int w = width(), h = height();
    if (rle_) {
        // Every row of run-length data, whole, the bottom one first: one row of memory however
        // large the bitmap claims to be.
        RgbaReducer reducer(w, h, factor, out, RgbaReducer::BottomUp);
        struct Rows {
            const DibPixels& l;
            RgbaReducer& reducer;
            std::vector<uint32_t> line;
            int64_t current = 0;  // the stored row being filled
            void row(int64_t y)
            {
                for (const int64_t end = std::min<int64_t>(y, l.h_.height); current < end; ++current) {
                    reducer.addRow(line.data());
                    std::fill(line.begin(), line.end(), l.palette_[0]);  // skipped pixels take colour 0
                }
            }
            void pixel(int64_t x, unsigned index) { line[size_t(x)] = l.palette_[index]; }
        } rows{*this, reducer, std::vector<uint32_t>(size_t(w), palette_[0])};
        walkRle(rows);
        rows.row(h_.height);
        return true;
    }
    // As in the whole decode, a bitmap whose alpha is zero throughout is opaque: that is known
    // before the first row is averaged.
    bool opaque = false;
    if (ca_.mask) {
        const std::optional<bool> stored = anyStoredAlpha(reader);
        if (!stored)
            return false;
        opaque = !*stored;
    }
    RgbaReducer reducer(w, h, factor, out);
    std::vector<uint32_t> line(static_cast<size_t>(w));
    const RgbaView lineView{line.data(), w, 1, size_t(w)};
    for (int y = 0; y < (h / factor) * factor; ++y) {
        if (!decode(PixelRect{0, y, w, 1}, lineView, reader))
            return false;
        if (opaque)
            makeOpaque(lineView);
        reducer.addRow(line.data());
    }
    return true;
}

void makeOpaque(RgbaView image)
{
    for (int y = 0; y < image.height; ++y) {
        uint32_t* line = image.line(y);
        for (int x = 0; x < image.width; ++x)
            line[x] |= 0xFF000000u;
    }
}

}  // namespace fern
