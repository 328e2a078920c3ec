// SPDX-License-Identifier: GPL-3.0-or-later
#include "icoreader.h"

#include "dib.h"
#include "icondirectory.h"
#include "icontries.h"

#include <QBuffer>
#include <QImageReader>

namespace fern {

namespace {
constexpr int kMaxIconSide = 1024;

std::optional<IconImage> decodePng(ByteView data)
{
    // Check the declared size before any pixel is allocated.
    auto width = data.be32(16), height = data.be32(20);
    if (!width || !height || !data.startsWith("IHDR", 4, 12))
        return std::nullopt;
    if (*width == 0 || *height == 0 || *width > kMaxIconSide || *height > kMaxIconSide)
        return std::nullopt;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage img = reader.read();
    if (img.isNull())
        return std::nullopt;
    IconImage icon;
    icon.color = img.convertToFormat(QImage::Format_ARGB32);
    icon.hasAlpha = img.hasAlphaChannel();
    icon.bitCount = 32;
    icon.mask = maskFromAlpha(icon.color);
    if (icon.color.isNull() || icon.mask.isNull())
        return std::nullopt;  // the memory for it could not be had
    return icon;
}
}  // namespace

std::optional<IconImage> decodeIconImage(ByteView data)
{
    if (isPngStream(data))
        return decodePng(data);
    auto info = peekDibHeader(data, true);
    if (!info || info->width > kMaxIconSide || info->height > kMaxIconSide)
        return std::nullopt;
    auto dib = decodeDib(data, std::nullopt, true);
    if (!dib)
        return std::nullopt;
    IconImage icon;
    icon.color = std::move(dib->image);
    icon.mask = std::move(dib->mask);
    icon.hasAlpha = dib->hasAlpha;
    icon.bitCount = dib->bitCount;
    return icon;
}

std::optional<IconImage> readIcoFile(ByteView file)
{
    IconTries tries;
    return readIcoFile(file, tries);
}

std::optional<IconImage> readIcoFile(ByteView file, IconTries& tries)
{
    auto entries = readIconDirectory(file);
    if (!entries)
        return std::nullopt;
    // The best entry first, then the others, so that one damaged image does not hide a good
    // one; no damaged image is decoded twice.
    IconDirEntry chosen;
    auto icon = tries.decodeChosen(
        std::move(*entries), [&](const IconDirEntry& e) { return file.sub(e.offset, e.bytes); }, &chosen);
    if (icon)
        icon->hotspot = QPoint(chosen.hotspotX, chosen.hotspotY);
    return icon;
}

}  // namespace fern
