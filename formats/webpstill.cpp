// SPDX-License-Identifier: GPL-3.0-or-later
#include "webpstill.h"

#include "mappedbytes.h"

#include <webp/decode.h>

#include <algorithm>

namespace fern {

bool decodeWebpInto(const uint8_t* data, size_t size, int factor, RgbaView target)
{
    WebPDecoderConfig config;
    if (target.isNull() || !WebPInitDecoderConfig(&config))
        return false;
    const int width = target.width, height = target.height;
    config.options.use_cropping = 1;
    config.options.crop_width = width * factor;
    config.options.crop_height = height * factor;
    config.options.use_scaling = factor > 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
    // A pixel is a native 32-bit word 0xAARRGGBB: B, G, R, A in memory on little-endian machines.
    config.output.colorspace = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? MODE_BGRA : MODE_ARGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(target.bits);
    config.output.u.RGBA.stride = int(target.stride * 4);
    config.output.u.RGBA.size = target.stride * 4 * size_t(height);
    // The bitstream is given a step more at a time, read in place, and the pages of a mapped
    // file a step behind are given back: a lossless picture is decoded whole by libwebp, and
    // the file's pages would otherwise stay in memory beside it. libwebp rereads little behind
    // where it stopped (the rows since its last resumable point, a lossy picture's modes and
    // alpha); a page it reads again only comes back from the page cache, and is kept.
    WebPIDecoder* decoder = WebPIDecode(nullptr, 0, &config);
    VP8StatusCode status = decoder ? VP8_STATUS_SUSPENDED : VP8_STATUS_OUT_OF_MEMORY;
    size_t fed = 0, released = 0;
    while (status == VP8_STATUS_SUSPENDED && fed < size) {
        fed = std::min(size, fed + kWebpFeedStep);
        status = WebPIUpdate(decoder, data, fed);
        if (fed >= 2 * kWebpFeedStep && fed - kWebpFeedStep > released) {
            releaseMappedPages(ByteView(data + released, fed - kWebpFeedStep - released));
            released = fed - kWebpFeedStep;
        }
    }
    if (decoder)
        WebPIDelete(decoder);
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK;
}

std::optional<ReducedRgba> decodeWebpStillReduced(ByteView file, PixelSize atLeast)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK || features.has_animation)
        return std::nullopt;
    const PixelSize full{features.width, features.height};
    if (!imageSizeAllowed(full.width, full.height))
        return std::nullopt;
    const int factor = RgbaReducer::factorCovering(full.width, full.height, atLeast.width, atLeast.height);
    RgbaImage image(RgbaReducer::outputWidth(full.width, factor), RgbaReducer::outputHeight(full.height, factor));
    if (image.isNull() || !decodeWebpInto(file.data(), file.size(), factor, image.view()))
        return std::nullopt;
    return ReducedRgba{std::move(image), full};
}

}  // namespace fern
