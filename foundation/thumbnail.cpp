#include "thumbnail.h"

#include "anireader.h"
#include "apperror.h"
#include "exeresources.h"
#include "iconexport.h"
#include "icoreader.h"
#include "mappedfile.h"
#include "picture.h"

#include <QPainter>
#include <algorithm>

namespace fern {

namespace {

// Largest first, then the deepest colour; a damaged image gives way to the next one.
template <typename DataOf>
std::optional<IconImage> largestImage(std::vector<IconDirEntry> entries, DataOf dataOf)
{
    std::stable_sort(entries.begin(), entries.end(), [](const IconDirEntry& a, const IconDirEntry& b) {
        const int64_t areaA = int64_t(a.width) * a.height, areaB = int64_t(b.width) * b.height;
        return areaA != areaB ? areaA > areaB : a.bitCount > b.bitCount;
    });
    for (const IconDirEntry& e : entries) {
        if (auto img = decodeIconImage(dataOf(e)))
            return img;
    }
    return std::nullopt;
}

// The icon a thumbnail shows, when the file is an icon container; nullopt for other files.
std::optional<IconImage> thumbnailIcon(ByteView file)
{
    if (auto exe = ExeResources::open(file)) {
        if (exe->groupCount() == 0)
            return std::nullopt;
        auto entries = exe->group(0);
        if (!entries)
            return std::nullopt;
        return largestImage(*entries, [&](const IconDirEntry& e) { return exe->iconData(e.offset); });
    }
    if (auto entries = readIconDirectory(file))
        return largestImage(*entries, [&](const IconDirEntry& e) { return file.sub(e.offset, e.bytes); });
    if (auto ani = readAniFile(file)) {
        if (const IconImage* first = ani->frameForStep(0))
            return *first;
    }
    return std::nullopt;
}

QSize fitted(QSize natural, int size, bool enlarge)
{
    if (!enlarge && natural.width() <= size && natural.height() <= size)
        return natural;
    return natural.scaled(size, size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage scaledImage(const QImage& image, int size)
{
    const QSize target = fitted(image.size(), size, false);
    if (target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    if (auto icon = thumbnailIcon(bytes))
        return scaledImage(iconAsArgb(*icon), size);
    if (bytes.empty())
        throw AppError(err::InvalidPicture);
    const Picture picture = decodePicture(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), QSize(size, size));
    switch (picture.kind()) {
    case PictureKind::Bitmap: return scaledImage(picture.bitmap(), size);
    case PictureKind::Icon: return scaledImage(iconAsArgb(picture.icon()), size);
    case PictureKind::Metafile: return played(picture, size);
    }
    throw AppError(err::InvalidPicture);
}

}  // namespace fern
