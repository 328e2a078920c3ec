// SPDX-License-Identifier: GPL-3.0-or-later
// PNG read row by row with libspng into the box reducer. An interlaced file brings its pixels
// in seven passes, each a sparse grid over the whole picture, so no row is whole until the
// last pass: its pixels are summed straight into their output blocks instead, which holds
// memory to a few words per output pixel rather than the full picture.

#include "pngreduced.h"

#include "rgbareducer.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace fern {

namespace {

// Chunks beyond these are no picture's: a file may not make the decoder buffer more.
constexpr size_t kMaxChunkBytes = size_t(64) * 1024 * 1024;
constexpr size_t kMaxChunkCache = size_t(128) * 1024 * 1024;
// What is read from the file at a time.
constexpr size_t kReadBytes = size_t(256) * 1024;

struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Alpha-weighted sums per output pixel, fed one source pixel at a time in any order; the same
// arithmetic as RgbaReducer, so that both layouts give the same picture.
class BlockSums {
public:
    BlockSums(int width, int height, int factor)
        : factor_(factor), out_(width / factor, height / factor),
          sums_(out_.isNull() ? 0 : size_t(out_.width()) * size_t(out_.height()) * 4)
    {
    }
    bool ok() const { return !out_.isNull(); }
    void add(int x, int y, uint32_t p)
    {
        const int bx = x / factor_, by = y / factor_;
        if (bx >= out_.width() || by >= out_.height())
            return;
        uint64_t* s = &sums_[(size_t(by) * size_t(out_.width()) + size_t(bx)) * 4];
        const uint64_t a = uint64_t(alphaOf(p));
        s[0] += uint64_t(redOf(p)) * a;
        s[1] += uint64_t(greenOf(p)) * a;
        s[2] += uint64_t(blueOf(p)) * a;
        s[3] += a;
    }
    RgbaImage image()
    {
        const uint64_t n = uint64_t(factor_) * uint64_t(factor_);
        for (int y = 0; y < out_.height(); ++y) {
            uint32_t* o = out_.line(y);
            for (int x = 0; x < out_.width(); ++x) {
                const uint64_t* s = &sums_[(size_t(y) * size_t(out_.width()) + size_t(x)) * 4];
                o[x] = s[3] ? argb(int(s[0] / s[3]), int(s[1] / s[3]), int(s[2] / s[3]), int((s[3] + n / 2) / n)) : 0;
            }
        }
        return std::move(out_);
    }

private:
    int factor_;
    RgbaImage out_;
    std::vector<uint64_t> sums_;
};

}  // namespace

std::optional<ReducedRgba> decodePngReducedRgba(ByteView file, PixelSize atLeast, const RowReader* reader)
{
    // The chunks' CRCs already guard every byte of the compressed pixels: zlib's own checksum
    // over the inflated bytes would only repeat the check, at a few per cent of the time.
    std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    if (!ctx)
        return std::nullopt;
    spng_ctx* c = ctx.get();
    spng_set_image_limits(c, kMaxImageSide, kMaxImageSide);
    spng_set_chunk_limits(c, kMaxChunkBytes, kMaxChunkCache);
    // A damaged ancillary chunk (a comment, a time) costs the chunk, not the picture.
    spng_set_crc_action(c, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    // libspng asks for a chunk's header, its data and its CRC apart, several reads per chunk
    // of a few kilobytes: read from the file in large pieces, or the system calls take a
    // tenth of the time.
    struct Stream {
        const RowReader* reader;
        uint64_t at, size;
        std::vector<unsigned char> buffer;
        uint64_t bufferAt = 0;
        size_t buffered = 0;
    } stream{reader, 0, file.size(), std::vector<unsigned char>(reader ? kReadBytes : 0)};
    auto read = [](spng_ctx*, void* user, void* to, size_t length) -> int {
        auto* s = static_cast<Stream*>(user);
        if (length > s->size - s->at)
            return SPNG_IO_EOF;
        auto* into = static_cast<unsigned char*>(to);
        while (length > 0) {
            if (s->at < s->bufferAt || s->at >= s->bufferAt + s->buffered) {
                s->bufferAt = s->at;
                s->buffered = size_t(std::min<uint64_t>(s->buffer.size(), s->size - s->at));
                if (!(*s->reader)(s->bufferAt, s->buffered, s->buffer.data()))
                    return SPNG_IO_ERROR;
            }
            const size_t from = size_t(s->at - s->bufferAt), n = std::min(length, s->buffered - from);
            std::memcpy(into, s->buffer.data() + from, n);
            into += n;
            length -= n;
            s->at += n;
        }
        return 0;
    };
    if ((reader ? spng_set_png_stream(c, read, &stream) : spng_set_png_buffer(c, file.data(), file.size())) != 0)
        return std::nullopt;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(c, &ihdr) != 0 || !imageSizeAllowed(ihdr.width, ihdr.height))
        return std::nullopt;
    const int width = int(ihdr.width), height = int(ihdr.height);
    const int factor = RgbaReducer::factorCovering(width, height, atLeast.width, atLeast.height);
    // RGB and RGBA of 8 or 16 bits, the common photos and screenshots, come as stored and are
    // read here (a 16-bit sample by its high byte), which is quicker than libspng's general
    // conversion; the rest come as RGBA8 with transparency from tRNS, 16-bit samples cut to
    // 8 bits.
    spng_trns trns{};
    const bool rgb = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && spng_get_trns(c, &trns) != 0;
    const bool plain = (ihdr.bit_depth == 8 || ihdr.bit_depth == 16) && (rgb || ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
    const int sampleBytes = plain ? ihdr.bit_depth / 8 : 1;
    const int channels = rgb && plain ? 3 : 4;
    const int pixelBytes = channels * sampleBytes;
    const bool alpha = channels == 4;
    if (spng_decode_image(c, nullptr, 0, plain ? SPNG_FMT_PNG : SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return std::nullopt;
    const size_t green = size_t(sampleBytes), blue = green * 2, opacity = green * 3;
    const auto pixel = [&](const uint8_t* p) { return argb(p[0], p[green], p[blue], alpha ? p[opacity] : 255); };
    std::vector<uint8_t> row(size_t(width) * size_t(pixelBytes));
    const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    RgbaImage reduced;
    std::optional<RgbaReducer> reducer;
    std::optional<BlockSums> blocks;
    if (interlaced) {
        blocks.emplace(width, height, factor);
        if (!blocks->ok())
            return std::nullopt;
    } else {
        reduced = RgbaImage(RgbaReducer::outputWidth(width, factor), RgbaReducer::outputHeight(height, factor));
        if (reduced.isNull())
            return std::nullopt;
        reducer.emplace(width, height, factor, reduced.view());
    }
    // Where each Adam7 pass's pixels stand in a row: first column and step.
    static constexpr int passStart[7] = {0, 4, 0, 2, 0, 1, 0};
    static constexpr int passStep[7] = {8, 8, 4, 4, 2, 2, 1};
    int status = 0;
    do {
        spng_row_info info{};
        if ((status = spng_get_row_info(c, &info)) != 0)
            break;
        status = spng_decode_row(c, row.data(), row.size());
        if (status != 0 && status != SPNG_EOI)
            break;
        if (interlaced) {
            const int pass = std::clamp(info.pass, 0, 6);
            for (int x = passStart[pass]; x < width; x += passStep[pass])
                blocks->add(x, int(info.row_num), pixel(&row[size_t(x) * size_t(pixelBytes)]));
        } else {
            reducer->addSamples(row.data(), pixelBytes, sampleBytes, alpha);
        }
    } while (status == 0);
    if (status != SPNG_EOI)
        return std::nullopt;
    return ReducedRgba{interlaced ? blocks->image() : std::move(reduced), PixelSize{width, height}};
}

}  // namespace fern
