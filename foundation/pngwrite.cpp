/*
 * Encodes an RgbaImage as an 8-bit RGBA, non-interlaced PNG in two ways. encodePng builds the
 * stream itself: it converts each row to R, G, B, A bytes, picks the filter whose bytes sum
 * smallest for that row, and deflates all filtered rows in one zlib call. It then wraps the result
 * in IHDR, IDAT and IEND chunks with CRCs. encodePngWithLibpng hands the same rows to libpng,
 * which writes into a string. Both return an empty string for a null image or on any failure.
 */
#include "pngwrite.h"

#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace fern {

namespace {

// Most significant byte first, as PNG stores every number: 13 gives 00 00 00 0D.
void putBe32(std::string& out, uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void putChunk(std::string& out, const char* type, const unsigned char* data, size_t length)
{
    putBe32(out, uint32_t(length));
    // A chunk is its data length, its four-letter type, its data and a CRC-32; the CRC covers only
    // the type and data, which is why start is taken after the length is written.
    const size_t start = out.size();
    out.append(type, 4);
    if (length)
        out.append(reinterpret_cast<const char*>(data), length);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), uInt(4 + length));
    putBe32(out, uint32_t(crc));
}

// Predicts from whichever neighbour lies nearest a + b - c, with ties going to a and then to b.
// For a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so c is chosen.
int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row as the filters make it, the one whose bytes sum smallest (as signed values): what
// libpng's own choice does, and what deflate compresses best as a rule.
void filterRow(const unsigned char* row, const unsigned char* prior, size_t n, std::vector<unsigned char> (&tries)[5],
               std::vector<unsigned char>& out)
{
    // Four bytes per pixel, so a and c are the same channel one pixel to the left.
    constexpr size_t bpp = 4;
    unsigned best = 0;
    uint64_t bestSum = UINT64_MAX;
    for (unsigned f = 0; f < 5; ++f) {
        std::vector<unsigned char>& t = tries[f];
        t.resize(n + 1);
        // Each filtered row starts with its filter type byte: 0 none, 1 sub, 2 up, 3 average, 4
        // Paeth.
        t[0] = static_cast<unsigned char>(f);
        uint64_t sum = 0;
        for (size_t i = 0; i < n; ++i) {
            // Neighbours outside the image count as 0: the first pixel has nothing to its left,
            // and the first row (prior null) has nothing above.
            const int a = i >= bpp ? row[i - bpp] : 0, b = prior ? prior[i] : 0,
                      c = (prior && i >= bpp) ? prior[i - bpp] : 0;
            int predicted = 0;
            switch (f) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            }
            // Differences wrap modulo 256, and the decoder adds them back the same way.
            const unsigned char v = static_cast<unsigned char>(row[i] - predicted);
            t[i + 1] = v;
            // Each byte weighs its distance from zero as a signed value: 3 counts 3, and 250 (that
            // is, -6) counts 6.
            sum += v < 128 ? v : 256 - v;
        }
        // Strict less-than, so a tie keeps the lower filter number.
        if (sum < bestSum) {
            bestSum = sum;
            best = f;
        }
    }
    out.insert(out.end(), tries[best].begin(), tries[best].end());
}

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

}  // namespace

std::string encodePng(const RgbaImage& image)
{
    if (image.isNull())
        return {};
    const size_t rowBytes = size_t(image.width()) * 4;
    std::vector<unsigned char> filtered;
    // One filter byte more per row, reserved for the whole image at once.
    filtered.reserve((rowBytes + 1) * size_t(image.height()));
    std::vector<unsigned char> rows[2] = {std::vector<unsigned char>(rowBytes), std::vector<unsigned char>(rowBytes)};
    std::vector<unsigned char> tries[5];
    for (int y = 0; y < image.height(); ++y) {
        // Two row buffers alternate, so rows[(y+1)&1] still holds the previous row's bytes for the
        // up, average and Paeth filters.
        std::vector<unsigned char>& row = rows[y & 1];
        rgbaRow(image.line(y), image.width(), row.data());
        filterRow(row.data(), y ? rows[(y + 1) & 1].data() : nullptr, rowBytes, tries, filtered);
    }
    // Deflated as libpng does by default: level 6, tuned for filtered data.
    z_stream z{};
    // Z_DEFAULT_COMPRESSION is zlib's level 6. Window bits 15 and memory level 8 give the
    // zlib-wrapped stream that IDAT holds.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
        return {};
    // deflateBound sizes the output so that a single Z_FINISH call can end the stream; any other
    // result is treated as failure.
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
    // The remaining fields stay zero: compression 0, filter method 0, no interlace.
    unsigned char header[13] = {};
    for (int i = 0; i < 4; ++i) {
        // Width, then height, each big-endian.
        header[i] = static_cast<unsigned char>(uint32_t(image.width()) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(uint32_t(image.height()) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 6;  // RGBA
    putChunk(out, "IHDR", header, sizeof header);
    // All rows go in a single IDAT chunk.
    putChunk(out, "IDAT", packed.data(), packedSize);
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

std::string encodePngWithLibpng(const RgbaImage& image)
{
    if (image.isNull())
        return {};
    // No error or warning callbacks are given, so libpng reports errors by jumping back to the
    // setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    std::string out;
    std::vector<unsigned char> row(size_t(image.width()) * 4);
    // Both a missing info struct and a later libpng error, which longjmps back here, free the
    // structs and return an empty string.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    // The output is appended to out through a captureless lambda, which converts to the C
    // callback; no flush function is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
        rgbaRow(image.line(y), image.width(), row.data());
        // libpng picks each row's filter itself.
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace fern
