// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegreduced.h"

#include "exiforientation.h"
#include "rgbareducer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace fern {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// A damaged stream stops the decode and is reported as a refusal; warnings about damaged data
// are let pass, so that a picture cut short shows what it holds.
[[noreturn]] void failed(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void quiet(j_common_ptr, int) {}

// Everything a decode holds, outside the function that may jump back, so that a failure
// frees it all.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    bool created = false;
    std::vector<unsigned char> row;
    std::vector<uint32_t> line;
    RgbaImage reduced;
    std::unique_ptr<RgbaReducer> reducer;

    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

bool start(Decoder& d, ByteView file)
{
    d.info.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = failed;
    d.error.pub.emit_message = quiet;
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.mem->max_memory_to_use = kMaxJpegDecoderBytes;
    jpeg_mem_src(&d.info, file.data(), static_cast<unsigned long>(file.size()));
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

// The coefficients a file whose scans do not each carry every component keeps for the whole
// picture until its last scan (whole blocks of each component's sampling unit, two bytes a
// coefficient); 0 when it is decoded as it is read. The decoder's own limit is looser, as it
// must leave room for its buffers: a few bytes of header could still make it hold 300 MB.
int64_t bufferedCoefficientBytes(const jpeg_decompress_struct& info)
{
    if (!info.progressive_mode && info.comps_in_scan >= info.num_components)
        return 0;
    int64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        const int64_t columns = (int64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const int64_t rows = (int64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        bytes += columns * rows * DCTSIZE2 * int64_t(sizeof(JCOEF));
    }
    return bytes;
}

// Converts one decoded row of d.info's output colour space into words.
void toWords(Decoder& d)
{
    const unsigned width = d.info.output_width;
    const unsigned char* in = d.row.data();
    uint32_t* out = d.line.data();
    if (d.info.out_color_space == JCS_CMYK) {
        // Adobe's inverted CMYK, as Qt's decoder reads it.
        for (unsigned i = 0; i < width; ++i, in += 4) {
            const int k = in[3];
            out[i] = argb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
        }
        return;
    }
    for (unsigned i = 0; i < width; ++i, in += 4)
        out[i] = argb(in[2], in[1], in[0]);
}

// The DCT scale and the box factor after it, chosen so that the output still covers want
// (stored sides); then every needed row decoded and reduced.
bool decode(Decoder& d, PixelSize want)
{
    if (setjmp(d.error.jump))
        return false;
    jpeg_decompress_struct& info = d.info;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    info.scale_denom = 8;
    for (unsigned num = 1; num <= 8; ++num) {
        info.scale_num = num;
        jpeg_calc_output_dimensions(&info);
        if (num == 8 || (int(info.output_width) >= want.width && int(info.output_height) >= want.height))
            break;
    }
    const int width = int(info.output_width), height = int(info.output_height);
    const int factor = std::max(1, std::min(width / std::max(1, want.width), height / std::max(1, want.height)));
    d.row.resize(size_t(width) * 4);
    d.line.resize(size_t(width));
    d.reduced = RgbaImage(RgbaReducer::outputWidth(width, factor), RgbaReducer::outputHeight(height, factor));
    if (d.reduced.isNull())
        return false;
    d.reducer = std::make_unique<RgbaReducer>(width, height, factor, d.reduced.view());
    jpeg_start_decompress(&info);
    // Rows past the last whole block add nothing: the decode stops before them.
    const unsigned needed = unsigned((height / factor) * factor);
    while (info.output_scanline < needed) {
        JSAMPROW rows[1] = {d.row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        toWords(d);
        d.reducer->addRow(d.line.data());
    }
    jpeg_abort_decompress(&info);
    return true;
}

}  // namespace

std::optional<JpegHeader> readJpegHeader(ByteView file)
{
    Decoder d;
    if (!start(d, file))
        return std::nullopt;
    JpegHeader h;
    h.stored = {int(d.info.image_width), int(d.info.image_height)};
    if (!imageSizeAllowed(h.stored.width, h.stored.height))
        return std::nullopt;
    h.orientation = exifOrientation(file);
    return h;
}

std::optional<RgbaImage> decodeJpegReduced(ByteView file, PixelSize atLeast)
{
    Decoder d;
    if (!start(d, file))
        return std::nullopt;
    if (!imageSizeAllowed(d.info.image_width, d.info.image_height) ||
        bufferedCoefficientBytes(d.info) > kMaxJpegCoefficientBytes)
        return std::nullopt;
    const int orientation = exifOrientation(file);
    const PixelSize want = orientation >= 5 ? PixelSize{atLeast.height, atLeast.width} : atLeast;
    if (!decode(d, want))
        return std::nullopt;
    return turnedUpright(d.reduced, orientation);
}

}  // namespace fern
