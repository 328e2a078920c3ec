// PNG read row by row with libspng into the box reducer. An interlaced file brings its pixels
// in seven passes, each a sparse grid over the whole picture, so no row is whole until the
// last pass: its pixels are summed straight into their output blocks instead, which holds
// memory to a few words per output pixel rather than the full picture.

#include "boxreduce.h"
#include "reduceddecode.h"

#include <spng.h>

#include <memory>
#include <vector>

namespace fern {

namespace {

// Chunks beyond these are no picture's: a file may not make the decoder buffer more.
constexpr size_t kMaxChunkBytes = size_t(64) * 1024 * 1024;
constexpr size_t kMaxChunkCache = size_t(128) * 1024 * 1024;

struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Alpha-weighted sums per output pixel, fed one source pixel at a time in any order; the same
// arithmetic as BoxReducer, so that both layouts give the same picture.
class BlockSums {
public:
    BlockSums(int width, int height, int factor)
        : factor_(factor), out_(width / factor, height / factor, QImage::Format_ARGB32),
          sums_(out_.isNull() ? 0 : size_t(out_.width()) * size_t(out_.height()) * 4)
    {
    }
    bool ok() const { return !out_.isNull(); }
    void add(int x, int y, QRgb p)
    {
        const int bx = x / factor_, by = y / factor_;
        if (bx >= out_.width() || by >= out_.height())
            return;
        uint64_t* s = &sums_[(size_t(by) * size_t(out_.width()) + size_t(bx)) * 4];
        const uint64_t a = qAlpha(p);
        s[0] += qRed(p) * a;
        s[1] += qGreen(p) * a;
        s[2] += qBlue(p) * a;
        s[3] += a;
    }
    QImage image()
    {
        const uint64_t n = uint64_t(factor_) * uint64_t(factor_);
        for (int y = 0; y < out_.height(); ++y) {
            QRgb* o = reinterpret_cast<QRgb*>(out_.scanLine(y));
            for (int x = 0; x < out_.width(); ++x) {
                const uint64_t* s = &sums_[(size_t(y) * size_t(out_.width()) + size_t(x)) * 4];
                o[x] = s[3] ? qRgba(int(s[0] / s[3]), int(s[1] / s[3]), int(s[2] / s[3]), int((s[3] + n / 2) / n)) : 0;
            }
        }
        return out_;
    }

private:
    int factor_;
    QImage out_;
    std::vector<uint64_t> sums_;
};

}  // namespace

std::optional<ReducedPicture> decodePngReduced(ByteView file, QSize atLeast, const RowReader* reader)
{
    std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(0));
    if (!ctx)
        return std::nullopt;
    spng_ctx* c = ctx.get();
    spng_set_image_limits(c, kMaxImageSide, kMaxImageSide);
    spng_set_chunk_limits(c, kMaxChunkBytes, kMaxChunkCache);
    // A damaged ancillary chunk (a comment, a time) costs the chunk, not the picture.
    spng_set_crc_action(c, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    struct Stream {
        const RowReader* reader;
        uint64_t at, size;
    } stream{reader, 0, file.size()};
    auto read = [](spng_ctx*, void* user, void* to, size_t length) -> int {
        auto* s = static_cast<Stream*>(user);
        if (length > s->size - s->at)
            return SPNG_IO_EOF;
        if (!(*s->reader)(s->at, length, static_cast<unsigned char*>(to)))
            return SPNG_IO_ERROR;
        s->at += length;
        return 0;
    };
    if ((reader ? spng_set_png_stream(c, read, &stream) : spng_set_png_buffer(c, file.data(), file.size())) != 0)
        return std::nullopt;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(c, &ihdr) != 0 || !imageSizeAllowed(ihdr.width, ihdr.height))
        return std::nullopt;
    const int width = int(ihdr.width), height = int(ihdr.height);
    const int factor = reductionFactor(QSize(width, height), atLeast);
    // 8-bit RGB and RGBA, the common photos and screenshots, come as stored and are spread
    // here, which is quicker than libspng's general conversion; the rest come as RGBA8 with
    // transparency from tRNS, 16-bit samples cut to 8 bits.
    spng_trns trns{};
    const bool plain = ihdr.bit_depth == 8 && (ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                                               (ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && spng_get_trns(c, &trns) != 0));
    const int channels = plain && ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR ? 3 : 4;
    if (spng_decode_image(c, nullptr, 0, plain ? SPNG_FMT_PNG : SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return std::nullopt;
    const auto pixel = [channels](const uint8_t* p) { return channels == 3 ? qRgb(p[0], p[1], p[2]) : qRgba(p[0], p[1], p[2], p[3]); };
    std::vector<uint8_t> row(size_t(width) * size_t(channels));
    std::vector<QRgb> line(static_cast<size_t>(width));
    const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    std::optional<BoxReducer> reducer;
    std::optional<BlockSums> blocks;
    if (interlaced)
        blocks.emplace(width, height, factor);
    else
        reducer.emplace(width, height, factor);
    if (interlaced ? !blocks->ok() : reducer->image().isNull())
        return std::nullopt;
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
                blocks->add(x, int(info.row_num), pixel(&row[size_t(x) * size_t(channels)]));
        } else {
            for (int x = 0; x < width; ++x)
                line[size_t(x)] = pixel(&row[size_t(x) * size_t(channels)]);
            reducer->addRow(line.data());
        }
    } while (status == 0);
    if (status != SPNG_EOI)
        return std::nullopt;
    return ReducedPicture{interlaced ? blocks->image() : reducer->image(), QSize(width, height)};
}

}  // namespace fern
