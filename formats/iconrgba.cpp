// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconrgba.h"

#include "dibheader.h"
#include "dibpixels.h"
#include "icondirectory.h"

#include <png.h>

#include <vector>

namespace fern {

namespace {

// Both the PNG and the DIB path refuse an image whose side is larger than this.
constexpr int kMaxIconSide = 1024;

std::optional<RgbaImage> decodePngRgba(ByteView data)
{
    // Check the declared size before any pixel is allocated.
    auto width = data.be32(16), height = data.be32(20);
    // The IHDR chunk follows the 8-byte signature and its 4-byte length, so its type sits at byte
    // 12 and the big-endian width and height at 16 and 20; a stream too short for them is refused
    // here.
    if (!width || !height || !data.startsWith("IHDR", 4, 12))
        return std::nullopt;
    if (*width == 0 || *height == 0 || *width > kMaxIconSide || *height > kMaxIconSide)
        return std::nullopt;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size()))
        return std::nullopt;
    // The size libpng parsed must be the one checked above, or the limit would not hold for the
    // buffer allocated below.
    if (png.width != *width || png.height != *height) {
        png_image_free(&png);
        return std::nullopt;
    }
    // Blue, green, red, alpha bytes are the words 0xAARRGGBB on this little-endian layout.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    png.format = PNG_FORMAT_BGRA;
    RgbaImage out(int(png.width), int(png.height));
    if (out.isNull()) {
        png_image_free(&png);
        return std::nullopt;
    }
    // Each row is width * 4 bytes apart, the stride given here.
    if (!png_image_finish_read(&png, nullptr, out.line(0), png_int_32(png.width * 4), nullptr))
        return std::nullopt;  // the library has freed what it held
    return out;
}

}  // namespace

std::optional<RgbaImage> decodeIconRgba(ByteView data)
{
    // A PNG stream is told by its signature; anything else is read as a DIB.
    if (isPngStream(data))
        return decodePngRgba(data);
    auto info = peekDibHeader(data, true);
    if (!info || info->width > kMaxIconSide || info->height > kMaxIconSide)
        return std::nullopt;
    auto pixels = DibPixels::open(data, std::nullopt, true);
    if (!pixels)
        return std::nullopt;
    RgbaImage out(pixels->width(), pixels->height());
    if (out.isNull())
        return std::nullopt;
    const bool hasAlpha = pixels->decodeAll(out.view());
    // One byte a pixel, filled from the image's AND mask.
    std::vector<unsigned char> mask(size_t(out.width()) * size_t(out.height()));
    if (!pixels->decodeMask(mask.data(), size_t(out.width()), hasAlpha, out.view()))
        return std::nullopt;
    // Without alpha of its own, the mask decides: a masked pixel becomes 0, fully transparent, and
    // any other gets alpha 0xFF, so 0x00336699 unmasked becomes 0xFF336699.
    if (!hasAlpha) {
        for (int y = 0; y < out.height(); ++y) {
            uint32_t* c = out.line(y);
            const unsigned char* m = &mask[size_t(y) * size_t(out.width())];
            for (int x = 0; x < out.width(); ++x)
                c[x] = m[x] ? 0 : (c[x] | 0xFF000000u);
        }
    }
    return out;
}

}  // namespace fern
