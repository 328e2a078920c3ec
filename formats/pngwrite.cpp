// SPDX-License-Identifier: GPL-3.0-or-later
#include "pngwrite.h"

#include <png.h>
#include <vector>

namespace fern {

namespace {

// The image's rows as PNG stores them: R, G, B, A bytes per pixel.
void rgbaRow(const uint32_t* line, int width, unsigned char* into)
{
    // Each pixel becomes four bytes in R, G, B, A order whatever the word layout in memory, which
    // matches the 8-bit RGBA row declared to libpng below.
    for (int x = 0; x < width; ++x, into += 4) {
        const uint32_t p = line[x];
        into[0] = static_cast<unsigned char>(redOf(p));
        into[1] = static_cast<unsigned char>(greenOf(p));
        into[2] = static_cast<unsigned char>(blueOf(p));
        into[3] = static_cast<unsigned char>(alphaOf(p));
    }
}

}  // namespace

std::string encodePng(const RgbaImage& image, const PngSettings& settings)
{
    if (image.isNull())
        return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    std::string out;
    std::vector<unsigned char> row(size_t(image.width()) * 4);
    // libpng reports a failure by jumping back here, also from any later libpng call, so
    // everything is freed and the empty string is returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    // libpng hands over the encoded stream in pieces. Each piece is appended to out, so the whole
    // PNG ends up in memory, with no flush callback.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    // The header must match rgbaRow: 8 bits per channel, RGBA, no interlacing.
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, settings.level);
    // With adaptiveFilters off, every row uses the Sub filter.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.adaptiveFilters ? PNG_ALL_FILTERS : PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
        rgbaRow(image.line(y), image.width(), row.data());
        png_write_row(png, row.data());
    }
    // Writes the closing chunk. Without it the stream ends without IEND.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace fern
