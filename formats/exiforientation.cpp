// SPDX-License-Identifier: GPL-3.0-or-later
#include "exiforientation.h"

namespace fern {

namespace {
constexpr uint16_t kOrientationTag = 0x0112;

// The orientation entry of the first directory of a TIFF structure, in either byte order.
int tiffOrientation(ByteView t)
{
    const bool little = t.startsWith("II*\0", 4);
    if (!little && !t.startsWith("MM\0*", 4))
        return 1;
    auto r16 = [&](uint64_t at) { return little ? t.u16(at) : t.be16(at); };
    auto r32 = [&](uint64_t at) { return little ? t.u32(at) : t.be32(at); };
    const auto directory = r32(4);
    if (!directory)
        return 1;
    const auto count = r16(*directory);
    if (!count)
        return 1;
    for (uint64_t i = 0; i < *count; ++i) {
        const uint64_t entry = uint64_t(*directory) + 2 + i * 12;
        const auto tag = r16(entry);
        if (!tag)
            return 1;  // the directory runs past the end
        if (*tag != kOrientationTag)
            continue;
        const auto type = r16(entry + 2);
        const auto value = r16(entry + 8);  // a SHORT sits at the start of the value field
        if (type && *type == 3 && value && *value >= 1 && *value <= 8)
            return *value;
        return 1;
    }
    return 1;
}

int jpegOrientation(ByteView v)
{
    uint64_t at = 2;
    while (v.has(at, 4)) {
        if (*v.u8(at) != 0xFF)
            return 1;
        const uint8_t marker = *v.u8(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return 1;  // the pixels start: no block came before them
        const uint64_t length = *v.be16(at + 2);
        if (length < 2)
            return 1;
        const ByteView body = v.sub(at + 4, length - 2);
        if (marker == 0xE1 && body.startsWith("Exif\0\0", 6))
            return tiffOrientation(body.from(6));
        at += 2 + length;
    }
    return 1;
}

int webpOrientation(ByteView v)
{
    // RIFF chunks after "RIFF", the size and "WEBP": a four-letter name, a little-endian size,
    // the body padded to an even length.
    uint64_t at = 12;
    while (v.has(at, 8)) {
        const auto size = v.u32(at + 4);
        if (v.startsWith("EXIF", 4, at)) {
            ByteView body = v.sub(at + 8, *size);
            if (body.startsWith("Exif\0\0", 6))  // some writers keep the JPEG block's prefix
                body = body.from(6);
            return tiffOrientation(body);
        }
        at += 8 + uint64_t(*size) + (*size & 1);
    }
    return 1;
}
}  // namespace

int exifOrientation(ByteView file)
{
    if (file.startsWith("\xFF\xD8", 2))
        return jpegOrientation(file);
    if (file.startsWith("RIFF", 4) && file.startsWith("WEBP", 4, 8))
        return webpOrientation(file);
    return tiffOrientation(file);
}

}  // namespace fern
