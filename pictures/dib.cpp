// SPDX-License-Identifier: GPL-3.0-or-later
#include "dib.h"

#include "dibpixels.h"

namespace fern {

namespace {

// The stride is bytesPerLine / 4, so the rows of the view follow the QImage's own padded rows.
RgbaView viewOf(QImage& image)
{
    return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(), size_t(image.bytesPerLine()) / 4};
}

}  // namespace

// Returns nullopt when the header or layout is refused, or when an image of the stated size cannot
// be allocated.
std::optional<DibImage> decodeDib(ByteView dib, std::optional<uint64_t> pixelOffset, bool withMask)
{
    auto pixels = DibPixels::open(dib, pixelOffset, withMask);
    if (!pixels)
        return std::nullopt;
    DibImage out;
    out.bitCount = pixels->bitCount();
    out.image = QImage(pixels->width(), pixels->height(), QImage::Format_ARGB32);
    if (out.image.isNull())
        return std::nullopt;
    // The pixels are decoded before the mask because decodeMask is given their alpha result and
    // the decoded image.
    out.hasAlpha = pixels->decodeAll(viewOf(out.image));
    if (withMask) {
        // The mask has the image's own width and height, one byte per pixel.
        out.mask = QImage(pixels->width(), pixels->height(), QImage::Format_Grayscale8);
        if (out.mask.isNull())
            return std::nullopt;
        if (!pixels->decodeMask(out.mask.bits(), size_t(out.mask.bytesPerLine()), out.hasAlpha, viewOf(out.image)))
            return std::nullopt;
    }
    return out;
}

// region is checked against the whole image, and size against region, before anything is
// allocated. An empty region or size, or a size wider or taller than the region, is refused.
std::optional<QImage> decodeDibPart(ByteView dib, std::optional<uint64_t> pixelOffset, const QRect& region,
                                    QSize size)
{
    auto pixels = DibPixels::open(dib, pixelOffset, false);
    if (!pixels)
        return std::nullopt;
    const QRect whole(0, 0, pixels->width(), pixels->height());
    if (region.isEmpty() || !whole.contains(region) || size.isEmpty() || size.width() > region.width() ||
        size.height() > region.height())
        return std::nullopt;
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return std::nullopt;
    const RgbaView view = viewOf(out);
    // If decode reports no alpha among the pixels it wrote, and the format has an alpha channel,
    // the output is made opaque.
    if (!*pixels->decode({region.x(), region.y(), region.width(), region.height()}, view) && pixels->alphaChannel())
        makeOpaque(view);
    return out;
}

std::optional<QImage> decodeDibReduced(ByteView dib, std::optional<uint64_t> pixelOffset, QSize size,
                                       const RowReader* reader)
{
    auto pixels = DibPixels::open(dib, pixelOffset, false);
    if (!pixels)
        return std::nullopt;
    // An output larger than the bitmap in either direction is refused, so this path only ever
    // samples down.
    if (size.isEmpty() || size.width() > pixels->width() || size.height() > pixels->height())
        return std::nullopt;
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return std::nullopt;
    // Opacity follows every stored pixel, as in the whole decode; the pixels not sampled are
    // looked at only when none of the sampled ones had alpha.
    if (pixels->runLength())
        reader = nullptr;  // the runs are walked in the bytes
    const RgbaView view = viewOf(out);
    // The whole image is passed as the region, and the smaller view sets how many pixels are
    // sampled.
    const std::optional<bool> sampledAlpha = pixels->decode({0, 0, pixels->width(), pixels->height()}, view, reader);
    if (!sampledAlpha)
        return std::nullopt;
    // The rest of the stored pixels are read only when none of the sampled ones had alpha.
    // Example: a 32-bit bitmap whose only nonzero alpha lies in an unsampled pixel gives false
    // here and true from anyStoredAlpha, so it keeps its decoded alpha. A nullopt from that scan
    // fails the whole decode.
    if (pixels->alphaChannel() && !*sampledAlpha) {
        const std::optional<bool> stored = pixels->anyStoredAlpha(reader);
        if (!stored)
            return std::nullopt;
        if (!*stored)
            makeOpaque(view);
    }
    return out;
}

std::optional<QImage> decodeDibBoxReduced(ByteView dib, std::optional<uint64_t> pixelOffset, int factor,
                                          const RowReader* reader)
{
    auto pixels = DibPixels::open(dib, pixelOffset, false);
    if (!pixels)
        return std::nullopt;
    // The factor must leave at least one output pixel each way: a 100 x 30 bitmap at factor 4
    // gives 25 x 7, and factor 31 is refused.
    if (factor < 1 || factor > pixels->width() || factor > pixels->height())
        return std::nullopt;
    QImage out(pixels->width() / factor, pixels->height() / factor, QImage::Format_ARGB32);
    if (out.isNull() || !pixels->boxReduce(factor, viewOf(out), reader))
        return std::nullopt;
    return out;
}

}  // namespace fern
