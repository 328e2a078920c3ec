// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureprobe.h"

#include "exiforientation.h"

#include "diblayout.h"
#include "icondirectory.h"
#include "outputname.h"

#include <cmath>
#include <vector>

namespace fern {

namespace {

constexpr int kMaxIconSide = 1024;  // as the icon reader allows

std::optional<ProbedPicture> bitmapOf(int64_t width, int64_t height)
{
    if (!imageSizeAllowed(width, height))
        return std::nullopt;
    return ProbedPicture{ProbedKind::Bitmap, int(width), int(height)};
}

std::optional<ProbedPicture> probeBmp(ByteView v)
{
    auto offBits = v.u32(10);
    if (!offBits || *offBits < 14)
        return std::nullopt;
    auto layout = readDibLayout(v.from(14), uint64_t(*offBits) - 14, false);
    if (!layout)
        return std::nullopt;
    return bitmapOf(layout->h.width, layout->h.height);
}

uint32_t crc32(ByteView bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < bytes.size(); ++i) {
        crc ^= bytes.data()[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The IHDR chunk, which must come first, as libpng checks it: a known colour type and depth
// and an intact checksum.
std::optional<ProbedPicture> probePng(ByteView v)
{
    auto length = v.be32(8), width = v.be32(16), height = v.be32(20), crc = v.be32(29);
    if (!length || *length != 13 || !v.startsWith("IHDR", 4, 12) || !width || !height || !crc)
        return std::nullopt;
    if (crc32(v.sub(12, 17)) != *crc)
        return std::nullopt;
    const int depth = v.data()[24], colour = v.data()[25];
    bool known = false;
    switch (colour) {
    case 0: known = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: known = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2: case 4: case 6: known = depth == 8 || depth == 16; break;
    }
    if (!known || v.data()[26] != 0 || v.data()[27] != 0 || v.data()[28] > 1)
        return std::nullopt;
    return bitmapOf(*width, *height);
}

// The frame header (SOF), found by walking the marker segments before it. Only the frame
// kinds libjpeg decodes (baseline, extended, progressive, arithmetic) answer here.
std::optional<ProbedPicture> probeJpeg(ByteView v)
{
    uint64_t at = 2;
    while (v.has(at, 1)) {
        if (v.data()[at] != 0xFF) {  // stray bytes between segments, which libjpeg skips
            ++at;
            continue;
        }
        while (v.has(at, 1) && v.data()[at] == 0xFF)  // fill bytes
            ++at;
        auto marker = v.u8(at);
        if (!marker)
            return std::nullopt;
        ++at;
        if (*marker == 0x01 || *marker == 0xD8 || (*marker >= 0xD0 && *marker <= 0xD7))
            continue;  // stand-alone markers
        if (*marker == 0xD9 || *marker == 0xDA)
            return std::nullopt;  // the image ends or its data starts before any frame
        if (!v.has(at, 2))
            return std::nullopt;
        const uint32_t len = uint32_t(v.data()[at] << 8 | v.data()[at + 1]);  // big-endian, itself included
        if (len < 2)
            return std::nullopt;
        if (*marker >= 0xC0 && *marker <= 0xCF && *marker != 0xC4 && *marker != 0xC8 && *marker != 0xCC) {
            const bool decodable = *marker == 0xC0 || *marker == 0xC1 || *marker == 0xC2 || *marker == 0xC9 ||
                                   *marker == 0xCA;
            if (!decodable || len < 8 || !v.has(at, len))
                return std::nullopt;
            const unsigned char* sof = v.data() + at;
            const int height = (sof[3] << 8) | sof[4], width = (sof[5] << 8) | sof[6];
            // A photo taken on its side records so in its EXIF block, before the frame.
            if (orientationSwapsSides(exifOrientation(v)))
                return bitmapOf(height, width);
            return bitmapOf(width, height);
        }
        at += len;
    }
    return std::nullopt;
}

// Whether the icon reader would take this image by its header: a PNG stream or a DIB
// within the icon sizes.
bool iconImageReadable(ByteView data)
{
    if (isPngStream(data)) {
        auto width = data.be32(16), height = data.be32(20);
        return width && height && data.startsWith("IHDR", 4, 12) && *width > 0 && *height > 0 &&
               *width <= uint32_t(kMaxIconSide) && *height <= uint32_t(kMaxIconSide);
    }
    auto layout = readDibLayout(data, std::nullopt, true);
    return layout && layout->h.width <= kMaxIconSide && layout->h.height <= kMaxIconSide;
}

// The entry a picture of the file shows: the chosen one, or the next choice when its header
// is damaged, as the icon reader tries them.
std::optional<ProbedPicture> probeIcon(ByteView v)
{
    auto entries = readIconDirectory(v);
    if (!entries)
        return std::nullopt;
    std::vector<IconDirEntry> left = *entries;
    while (!left.empty()) {
        const int pick = chooseIconEntry(left);
        const IconDirEntry& e = left[size_t(pick)];
        if (iconImageReadable(v.sub(e.offset, e.bytes)))
            return ProbedPicture{ProbedKind::Icon, e.width, e.height};
        // Every entry naming the same bytes goes with it in one pass: 65,535 entries naming
        // one damaged image would otherwise be chosen among 65,535 times.
        const uint32_t offset = e.offset, bytes = e.bytes;
        std::erase_if(left, [&](const IconDirEntry& x) { return x.offset == offset && x.bytes == bytes; });
    }
    return std::nullopt;
}

}  // namespace

std::optional<ProbedPicture> probePictureHeaders(ByteView v)
{
    if (v.startsWith("BM", 2))
        return probeBmp(v);
    if (v.startsWith("\x89PNG\r\n\x1a\n", 8))
        return probePng(v);
    if (v.startsWith("\xFF\xD8\xFF", 3))
        return probeJpeg(v);
    return probeIcon(v);
}

int pixelsToHimetric(double pixels, double pixelsPerInch)
{
    return int(std::lround(pixels * 2540.0 / pixelsPerInch));
}

int himetricToPixels(int himetric, double pixelsPerInch)
{
    return int(std::lround(himetric * pixelsPerInch / 2540.0));
}

std::string probeLine(const std::string& name, const ProbedPicture& p)
{
    constexpr double ppi = 96.0;
    const int hw = pixelsToHimetric(p.width, ppi), hh = pixelsToHimetric(p.height, ppi);
    return outputName(name) + ": " + (p.kind == ProbedKind::Bitmap ? "bitmap" : "icon") + ", " + std::to_string(hw) + " x " +
           std::to_string(hh) + " HIMETRIC, " + std::to_string(himetricToPixels(hw, ppi)) + " x " +
           std::to_string(himetricToPixels(hh, ppi)) + " pixels\n";
}

}  // namespace fern
