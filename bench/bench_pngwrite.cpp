// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a 256 x 256 thumbnail as PNG: a small encoder of our own over zlib against libpng
// (encodePng), with the same filter and deflate settings, on a photograph-like picture and on
// an icon with transparent corners; and both at libpng's defaults (deflate level 6, the
// filter chosen per row), which cost several times as much for a tenth fewer bytes. Bytes
// written are reported: a faster writer that made much larger files would be no gain.

#include "pngwrite.h"
#include "rgbaimage.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>
#include <zlib.h>

using namespace fern;

namespace {

// The image's rows as PNG stores them: R, G, B, A bytes per pixel.
void rgbaRow(const uint32_t* line, int width, unsigned char* into)
{
    for (int x = 0; x < width; ++x, into += 4) {
        const uint32_t p = line[x];
        into[0] = static_cast<unsigned char>(redOf(p));
        into[1] = static_cast<unsigned char>(greenOf(p));
        into[2] = static_cast<unsigned char>(blueOf(p));
        into[3] = static_cast<unsigned char>(alphaOf(p));
    }
}

void putBe32(std::string& out, uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void putChunk(std::string& out, const char* type, const unsigned char* data, size_t length)
{
    putBe32(out, uint32_t(length));
    const size_t start = out.size();
    out.append(type, 4);
    if (length)
        out.append(reinterpret_cast<const char*>(data), length);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), uInt(4 + length));
    putBe32(out, uint32_t(crc));
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row filtered by Sub, or (adaptive) by the filter whose bytes sum smallest as signed
// values, as libpng chooses.
void filterRow(const unsigned char* row, const unsigned char* prior, size_t n, bool adaptive,
               std::vector<unsigned char> (&tries)[5], std::vector<unsigned char>& out)
{
    constexpr size_t bpp = 4;
    unsigned best = adaptive ? 0 : 1;
    uint64_t bestSum = UINT64_MAX;
    for (unsigned f = adaptive ? 0 : 1; f < (adaptive ? 5u : 2u); ++f) {
        std::vector<unsigned char>& t = tries[f];
        t.resize(n + 1);
        t[0] = static_cast<unsigned char>(f);
        uint64_t sum = 0;
        for (size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = prior ? prior[i] : 0,
                      c = (prior && i >= bpp) ? prior[i - bpp] : 0;
            int predicted = 0;
            switch (f) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            }
            const unsigned char v = static_cast<unsigned char>(row[i] - predicted);
            t[i + 1] = v;
            sum += v < 128 ? v : 256 - v;
        }
        if (sum < bestSum) {
            bestSum = sum;
            best = f;
        }
    }
    out.insert(out.end(), tries[best].begin(), tries[best].end());
}


std::string encodeWithZlib(const RgbaImage& image, const PngSettings& settings)
{
    if (image.isNull())
        return {};
    const size_t rowBytes = size_t(image.width()) * 4;
    std::vector<unsigned char> filtered;
    filtered.reserve((rowBytes + 1) * size_t(image.height()));
    std::vector<unsigned char> rows[2] = {std::vector<unsigned char>(rowBytes), std::vector<unsigned char>(rowBytes)};
    std::vector<unsigned char> tries[5];
    for (int y = 0; y < image.height(); ++y) {
        std::vector<unsigned char>& row = rows[y & 1];
        rgbaRow(image.line(y), image.width(), row.data());
        filterRow(row.data(), y ? rows[(y + 1) & 1].data() : nullptr, rowBytes, settings.adaptiveFilters, tries, filtered);
    }
    // Deflated as libpng does: tuned for filtered data.
    z_stream z{};
    if (deflateInit2(&z, settings.level, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
        return {};
    std::vector<unsigned char> packed(deflateBound(&z, uLong(filtered.size())));
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    const int done = deflate(&z, Z_FINISH);
    const size_t packedSize = z.total_out;
    deflateEnd(&z);
    if (done != Z_STREAM_END)
        return {};

    std::string out("\x89PNG\r\n\x1a\n", 8);
    unsigned char header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(uint32_t(image.width()) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(uint32_t(image.height()) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 6;  // RGBA
    putChunk(out, "IHDR", header, sizeof header);
    putChunk(out, "IDAT", packed.data(), packedSize);
    putChunk(out, "IEND", nullptr, 0);
    return out;
}


// Smooth shading with a little grain, as a reduced photograph has.
RgbaImage photo()
{
    RgbaImage image(256, 256);
    std::mt19937 random(7);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int grain = int(random() % 9) - 4;
            const int r = std::clamp(int(128 + 100 * std::sin(x / 40.0)) + grain, 0, 255);
            const int g = std::clamp(int(128 + 100 * std::cos(y / 30.0)) + grain, 0, 255);
            const int b = std::clamp((x + y) / 2 + grain, 0, 255);
            image.line(y)[x] = argb(r, g, b);
        }
    return image;
}

// Flat colours inside a disc, clear outside it, soft at its edge.
RgbaImage icon()
{
    RgbaImage image(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double d = std::hypot(x - 127.5, y - 127.5);
            const int a = std::clamp(int((120 - d) * 64), 0, 255);
            image.line(y)[x] = argb(x < 128 ? 200 : 30, 90, y < 128 ? 40 : 220, a);
        }
    return image;
}

const PngSettings kFast;
const PngSettings kDefault{6, true};

void encode(benchmark::State& state, std::string (*Encode)(const RgbaImage&, const PngSettings&),
            RgbaImage (*make)(), const PngSettings& settings)
{
    const RgbaImage image = make();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = Encode(image, settings);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(bytes);
}

}  // namespace

BENCHMARK_CAPTURE(encode, zlib_photo_fast, encodeWithZlib, photo, kFast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, zlib_photo_default, encodeWithZlib, photo, kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, zlib_icon_fast, encodeWithZlib, icon, kFast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, zlib_icon_default, encodeWithZlib, icon, kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, libpng_photo_fast, encodePng, photo, kFast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, libpng_photo_default, encodePng, photo, kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, libpng_icon_fast, encodePng, icon, kFast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, libpng_icon_default, encodePng, icon, kDefault)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
