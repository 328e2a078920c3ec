// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbnail.h"

#include "reduceddecode.h"

#include "anireader.h"
#include "apperror.h"
#include "boxreduce.h"
#include "dib.h"
#include "exeresources.h"
#include "icongroup.h"
#include "filerows.h"
#include "iconexport.h"
#include "icontries.h"
#include "icoreader.h"
#include "mappedfile.h"
#include "nativenames.h"
#include "picture.h"
#include "rasterpictures.h"
#include "rgbaqimage.h"
#include "riff.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace fern {

namespace {

// The entry that looks best at the size: the smallest at least that big (the deepest colour
// among equal sizes), else the largest; a damaged image gives way to the next choice. The
// tries are bounded as IconTries bounds them, so that a directory of thousands of bad entries
// costs no more than a few.
std::optional<IconImage> bestImage(std::vector<IconGroupEntry> entries, int size)
{
    IconTries tries;
    for (int left = IconTries::kFailures; left > 0 && !entries.empty(); --left) {
        const int pick = entryForSize(entries, size);
        if (auto image = tries.decode(entries[size_t(pick)].image))
            return image;
        entries.erase(entries.begin() + pick);
    }
    return std::nullopt;
}

// The icon a thumbnail shows, when the file is an icon container; nullopt for other files.
// Only the directories and the chosen image are read, however large the file.
std::optional<IconImage> thumbnailIcon(ByteView file, int size)
{
    if (isAniFile(file)) {
        if (auto ani = readAniFile(file))
            if (const IconImage* first = ani->frameForStep(0))
                return *first;
        return std::nullopt;
    }
    const IconGroupReader groups(file);
    if (groups.count() == 0)
        return std::nullopt;
    auto group = groups.group(0);
    if (!group)
        return std::nullopt;
    return bestImage(std::move(group->entries), size);
}

QSize fitted(QSize natural, int size, bool enlarge)
{
    if (!enlarge && natural.width() <= size && natural.height() <= size)
        return natural;
    if (natural.isEmpty())
        return QSize(1, 1);
    // Rounded, not cut: a drawing of 40 x 80 pixels comes as 1058 x 2117 HIMETRIC, whose
    // truncated fit would be 31 x 64 instead of 32 x 64.
    const double scale = std::min(double(size) / natural.width(), double(size) / natural.height());
    return QSize(std::clamp(int(std::lround(natural.width() * scale)), 1, size),
                 std::clamp(int(std::lround(natural.height() * scale)), 1, size));
}

// The thumbnail of a picture of size full, from image: the picture itself or a box reduction
// of it. Whatever the format, the same pixels reduced the same way give the same thumbnail.
QImage thumbnailOf(const QImage& image, QSize full, int size)
{
    const QSize target = fitted(full, size, false);
    if (target == image.size())
        return image;
    const int factor = std::min(image.width() / target.width(), image.height() / target.height());
    const QImage nearer = factor >= 2 ? boxReduced(image, factor) : image;
    return nearer.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage scaledImage(const QImage& image, int size) { return thumbnailOf(image, image.size(), size); }

// A BMP at least twice the thumbnail's size is averaged as its rows are read from the file:
// the image scaledImage makes of its whole decode, without a full-size image in memory.
// nullopt when the whole decode must do (a small bitmap, a damaged one).
std::optional<QImage> averagedBmp(const QString& path, ByteView bytes, int size)
{
    auto offBits = bytes.u32(10);
    if (!offBits || *offBits < 14)
        return std::nullopt;
    const ByteView dib = bytes.from(14);
    auto info = peekDibHeader(dib, false);
    if (!info)
        return std::nullopt;
    // Reduced by the factor the PNG, WebP and TIFF decoders take, then finished alike.
    const QSize full(info->width, info->height);
    const int factor = reductionFactor(full, QSize(size, size));
    if (factor < 2)
        return std::nullopt;
    const FileRows file(nativeName(path).toStdString());
    const std::optional<RowReader> rows = file.reader(14);
    auto reduced = decodeDibBoxReduced(dib, uint64_t(*offBits) - 14, factor, rows ? &*rows : nullptr);
    if (!reduced)
        return std::nullopt;
    return thumbnailOf(*reduced, full, size);
}

QImage played(const Picture& picture, int size)
{
    QImage out(fitted(picture.himetric(), size, true), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    picture.draw(painter, QRectF(QPointF(0, 0), QSizeF(out.size())));
    return out;
}

}  // namespace

QImage makeThumbnail(const QString& path, int size)
{
    size = std::clamp(size, 1, kMaxThumbnailSize);
    MappedFile file(path);  // throws the file's own error
    const ByteView bytes = file.bytes();
    // Each answer made of the file's bytes is checked against the file having shrunk under
    // the reads: then the bytes were partly zeros, and the file reads as damaged.
    if (auto icon = thumbnailIcon(bytes, size)) {
        file.checkWhole();
        return scaledImage(iconAsArgb(*icon), size);
    }
    file.checkWhole();
    if (bytes.empty())
        throw AppError(err::InvalidPicture);
    if (bytes.startsWith("BM", 2)) {
        auto averaged = averagedBmp(path, bytes, size);
        file.checkWhole();
        if (averaged)
            return *averaged;
    }
    if (bytes.startsWith("\xFF\xD8\xFF", 3)) {
        auto reduced = jpegThumbnail(bytes, size);
        file.checkWhole();
        if (reduced)
            return qimageOf(*reduced);
    }
    // PNG, WebP and TIFF are reduced as they are read, from the file rather than its mapping.
    if (decodesReduced(bytes)) {
        const FileRows rowFile(nativeName(path).toStdString());
        const std::optional<RowReader> rows = rowFile.reader(0);
        auto reduced = decodeReducedRaster(bytes, QSize(size, size), 96.0, rows ? &*rows : nullptr);
        file.checkWhole();
        if (!reduced)
            throw AppError(err::InvalidPicture);
        return thumbnailOf(reduced->bitmap(), reduced->pixelSize(96.0), size);
    }
    // Any other BMP is decoded whole: reduced for a preview it would be sampled, not averaged.
    const QSize reduceTo = bytes.startsWith("BM", 2) ? QSize() : QSize(size, size);
    const Picture picture = decodePicture(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), reduceTo);
    file.checkWhole();
    switch (picture.kind()) {
    case PictureKind::Bitmap: return scaledImage(picture.bitmap(), size);
    case PictureKind::Icon: return scaledImage(iconAsArgb(picture.icon()), size);
    case PictureKind::Metafile: return played(picture, size);
    }
    throw AppError(err::InvalidPicture);
}

bool thumbnailMayDrawText(ByteView head)
{
    const bool bitmapOrIcons = head.startsWith("BM", 2) || head.startsWith("MZ", 2) || isAniFile(head) ||
                               head.startsWith("\0\0\1\0", 4) || head.startsWith("\0\0\2\0", 4) ||
                               rasterFormatOf(head) != nullptr;
    return !bitmapOrIcons;
}

}  // namespace fern
