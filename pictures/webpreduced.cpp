// WebP decoded by libwebp straight at the reduced size: its scaler averages the pixels of
// each output pixel, weighted by alpha, while it decodes, so no full-size picture is made.
// An animation shows its first frame, placed on its canvas.

#include "reduceddecode.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <QPainter>
#include <memory>

namespace fern {

namespace {

struct DemuxFree {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

// Bytes of a (still) WebP bitstream decoded into target, reduced by factor. The columns and
// rows beyond the last whole block are cut first, as the box reducer leaves them, so that
// every output pixel averages exactly its own block.
bool decodeInto(const uint8_t* data, size_t size, int factor, QImage& target)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    const int width = target.width(), height = target.height();
    config.options.use_cropping = 1;
    config.options.crop_width = width * factor;
    config.options.crop_height = height * factor;
    config.options.use_scaling = factor > 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
    // QImage's ARGB32 is a native 32-bit word: B, G, R, A in memory on little-endian machines.
    config.output.colorspace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target.bits();
    config.output.u.RGBA.stride = int(target.bytesPerLine());
    config.output.u.RGBA.size = size_t(target.sizeInBytes());
    const bool ok = WebPDecode(data, size, &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return ok;
}

}  // namespace

std::optional<ReducedPicture> decodeWebpReduced(ByteView file, QSize atLeast, const RowReader*)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK)
        return std::nullopt;
    if (!features.has_animation) {
        const QSize full(features.width, features.height);
        if (!imageSizeAllowed(full.width(), full.height()))
            return std::nullopt;
        const int factor = reductionFactor(full, atLeast);
        QImage image(full.width() / factor, full.height() / factor, QImage::Format_ARGB32);
        if (image.isNull() || !decodeInto(file.data(), file.size(), factor, image))
            return std::nullopt;
        return ReducedPicture{std::move(image), full};
    }
    const WebPData data{file.data(), file.size()};
    std::unique_ptr<WebPDemuxer, DemuxFree> demux(WebPDemux(&data));
    if (!demux)
        return std::nullopt;
    const QSize full(int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)),
                     int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)));
    if (!imageSizeAllowed(full.width(), full.height()))
        return std::nullopt;
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame))
        return std::nullopt;
    const int factor = reductionFactor(full, atLeast);
    QImage canvas(full.width() / factor, full.height() / factor, QImage::Format_ARGB32);
    bool ok = !canvas.isNull() && frame.x_offset + frame.width <= full.width() &&
              frame.y_offset + frame.height <= full.height();
    if (ok) {
        canvas.fill(Qt::transparent);
        // A frame smaller than the canvas is reduced by the same factor and put where it
        // stands; one thinner than a block leaves the canvas clear.
        const int x = frame.x_offset / factor, y = frame.y_offset / factor;
        const QSize size(frame.width / factor, frame.height / factor);
        if (size == canvas.size()) {
            ok = decodeInto(frame.fragment.bytes, frame.fragment.size, factor, canvas);
        } else if (!size.isEmpty() && x + size.width() <= canvas.width() && y + size.height() <= canvas.height()) {
            QImage part(size, QImage::Format_ARGB32);
            ok = !part.isNull() && decodeInto(frame.fragment.bytes, frame.fragment.size, factor, part);
            if (ok) {
                QPainter painter(&canvas);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(x, y, part);
            }
        }
    }
    WebPDemuxReleaseIterator(&frame);
    if (!ok)
        return std::nullopt;
    return ReducedPicture{std::move(canvas), full};
}

}  // namespace fern
