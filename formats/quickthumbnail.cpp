// SPDX-License-Identifier: GPL-3.0-or-later
#include "quickthumbnail.h"

#include "dibheader.h"
#include "dibpixels.h"
#include "filerows.h"
#include "icondirectory.h"
#include "icongroup.h"
#include "iconrgba.h"
#include "jpegreduced.h"
#include "mappedbytes.h"
#include "pngreduced.h"
#include "rgbageometry.h"
#include "rgbareducer.h"
#include "riff.h"
#include "webpstill.h"

#include <algorithm>

namespace fern {

namespace {

// The thumbnail of a picture of size full from image, the picture itself or a box reduction
// of it, as makeThumbnail finishes one: averaged over whole blocks near the size, then
// smoothly scaled to it; never enlarged.
RgbaImage thumbnailOf(const RgbaImage& image, PixelSize full, int size)
{
    const PixelSize target = fittedSize(full, size, false);
    if (target == PixelSize{image.width(), image.height()})
        return image;
    const int factor = std::min(image.width() / target.width, image.height() / target.height);
    if (factor < 2)
        return smoothScaled(image, target.width, target.height);
    return smoothScaled(rgbaReduced(image, factor), target.width, target.height);
}

RgbaImage scaledToFit(const RgbaImage& image, int size) { return thumbnailOf(image, {image.width(), image.height()}, size); }

// The first frame of an animated cursor, its entry chosen as the cursor's own decoder
// chooses. Only a cursor whose first step shows its first frame, and whose chosen entry
// decodes, is answered here.
std::optional<RgbaImage> aniFrame(ByteView file)
{
    bool laterFrameFirst = false;
    forEachRiffChunk(file.from(12), [&](const RiffChunk& c) {
        if (isChunk(c, "seq ") && c.body.has(0, 4) && c.body.le32(0) != 0)
            laterFrameFirst = true;
        return !laterFrameFirst;
    });
    if (laterFrameFirst)
        return std::nullopt;
    std::optional<RgbaImage> image;
    forEachAniFrame(file, [&](ByteView frame) {
        if (auto entries = readIconDirectory(frame)) {
            const IconDirEntry& e = (*entries)[size_t(chooseIconEntry(*entries))];
            image = decodeIconRgba(frame.sub(e.offset, e.bytes));
        }
        return false;
    });
    return image;
}

// The icon of an icon container: the entry of its first group that looks best at the size.
std::optional<RgbaImage> containerIcon(ByteView file, int size, bool& isContainer)
{
    const IconGroupReader groups(file);
    isContainer = groups.count() > 0;
    if (!isContainer)
        return std::nullopt;
    auto group = groups.group(0);
    if (!group)
        return std::nullopt;
    const int pick = entryForSize(group->entries, size);
    if (pick < 0)
        return std::nullopt;
    return decodeIconRgba(group->entries[size_t(pick)].image);
}

// A BMP: averaged as its rows are read when it is at least twice the size, else decoded whole
// and scaled, as makeThumbnail does.
std::optional<RgbaImage> bmpThumbnail(const std::string& path, ByteView bytes, int size)
{
    auto offBits = bytes.u32(10);
    if (!offBits || *offBits < 14)
        return std::nullopt;
    const ByteView dib = bytes.from(14);
    auto info = peekDibHeader(dib, false);
    if (!info)
        return std::nullopt;
    auto pixels = DibPixels::open(dib, uint64_t(*offBits) - 14, false);
    if (!pixels)
        return std::nullopt;
    // Reduced by the factor the engine's decoders take, then finished alike.
    const int factor = RgbaReducer::factorCovering(info->width, info->height, size, size);
    if (factor < 2) {
        RgbaImage whole(pixels->width(), pixels->height());
        if (whole.isNull())
            return std::nullopt;
        pixels->decodeAll(whole.view());
        return scaledToFit(whole, size);
    }
    const FileRows file(path);
    const std::optional<RowReader> rows = file.reader(14);
    RgbaImage reduced(RgbaReducer::outputWidth(pixels->width(), factor), RgbaReducer::outputHeight(pixels->height(), factor));
    if (reduced.isNull() || !pixels->boxReduce(factor, reduced.view(), pixels->runLength() || !rows ? nullptr : &*rows))
        return std::nullopt;
    return thumbnailOf(reduced, {info->width, info->height}, size);
}

// A PNG, averaged as libspng inflates its rows, read from the file rather than its mapping:
// a mapping read through would count every page of a large file in the process's memory.
std::optional<RgbaImage> pngThumbnail(const std::string& path, ByteView bytes, int size)
{
    const FileRows file(path);
    const std::optional<RowReader> rows = file.reader(0);
    auto reduced = decodePngReducedRgba(bytes, {size, size}, rows ? &*rows : nullptr);
    if (!reduced)
        return std::nullopt;
    return thumbnailOf(reduced->image, reduced->full, size);
}

std::optional<RgbaImage> thumbnailOf(const std::string& path, ByteView bytes, int size)
{
    if (isAniFile(bytes)) {
        auto frame = aniFrame(bytes);
        return frame ? std::optional(scaledToFit(*frame, size)) : std::nullopt;
    }
    bool container = false;
    if (auto icon = containerIcon(bytes, size, container))
        return scaledToFit(*icon, size);
    if (container)
        return std::nullopt;  // its entry is damaged: makeThumbnail tries the next one
    if (bytes.startsWith("BM", 2))
        return bmpThumbnail(path, bytes, size);
    if (bytes.startsWith("\xFF\xD8\xFF", 3))
        return jpegThumbnail(bytes, size);
    if (bytes.startsWith("\x89PNG\r\n\x1a\n", 8))
        return pngThumbnail(path, bytes, size);
    // A still WebP; an animation is placed on its canvas by the engine.
    if (bytes.startsWith("RIFF", 4) && bytes.startsWith("WEBP", 4, 8)) {
        auto reduced = decodeWebpStillReduced(bytes, {size, size});
        return reduced ? std::optional(thumbnailOf(reduced->image, reduced->full, size)) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<RgbaImage> quickThumbnail(const std::string& path, int size)
{
    try {
        const MappedBytes file(path);
        auto image = thumbnailOf(path, file.bytes(), std::max(size, 1));
        // A picture made while the file shrank was made partly of zeros: not the file's.
        if (file.shrank() || !image || image->isNull())
            return std::nullopt;
        return image;
    } catch (const FileFailure&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<RgbaImage> jpegThumbnail(ByteView bytes, int size)
{
    const auto header = readJpegHeader(bytes);
    if (!header)
        return std::nullopt;
    const PixelSize target = fittedSize(header->upright(), size, false);
    auto reduced = decodeJpegReduced(bytes, target);
    if (!reduced || reduced->isNull())
        return std::nullopt;
    if (target == PixelSize{reduced->width(), reduced->height()})
        return reduced;
    return smoothScaled(*reduced, target.width, target.height);
}

}  // namespace fern
