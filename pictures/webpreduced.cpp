// SPDX-License-Identifier: GPL-3.0-or-later
// WebP decoded by libwebp straight at the reduced size (webpstill.h), so no full-size picture
// is made. An animation shows its first frame, placed on its canvas.

#include "reduceddecode.h"
#include "rgbaqimage.h"
#include "webpstill.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <QPainter>
#include <memory>

namespace fern {

namespace {

struct DemuxFree {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

// An ARGB32 image as the words libwebp writes into.
bool decodeInto(const uint8_t* data, size_t size, int factor, QImage& target)
{
    if (target.isNull())
        return false;
    return decodeWebpInto(data, size, factor,
                          {reinterpret_cast<uint32_t*>(target.bits()), target.width(), target.height(),
                           size_t(target.bytesPerLine()) / 4});
}

}  // namespace

std::optional<ReducedPicture> decodeWebpReduced(ByteView file, QSize atLeast, const RowReader*)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK)
        return std::nullopt;
    if (!features.has_animation) {
        auto still = decodeWebpStillReduced(file, PixelSize{atLeast.width(), atLeast.height()});
        if (!still)
            return std::nullopt;
        QImage image = qimageOf(still->image);
        if (image.isNull())
            return std::nullopt;
        return ReducedPicture{std::move(image), QSize(still->full.width, still->full.height)};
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
