/*
 * Builds a thumbnail no larger than a square of the given size. The file is mapped and first tried
 * as an icon container (an executable's icon group, an icon directory or an animated cursor), from
 * which one image is chosen. Any other file is decoded as a picture. Bitmaps and icons are shrunk
 * by block averaging and then by Qt's smooth scaling. Metafiles are played into a transparent
 * image fitted to the size. thumbnailMayDrawText judges only from a file's leading bytes.
 */
#include "thumbnail.h"

#include "anireader.h"
#include "apperror.h"
#include "exeresources.h"
#include "iconexport.h"
#include "icoreader.h"
#include "mappedfile.h"
#include "picture.h"
#include "rasterpictures.h"
#include "riff.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace fern {

namespace {

// Largest first, then the deepest colour; a damaged image gives way to the next one.
template <typename DataOf>
std::optional<IconImage> largestImage(std::vector<IconDirEntry> entries, DataOf dataOf)
{
    // The stable sort keeps directory order among entries of equal area and depth. Area is taken
    // in 64 bits so that width times height cannot overflow.
    std::stable_sort(entries.begin(), entries.end(), [](const IconDirEntry& a, const IconDirEntry& b) {
        const int64_t areaA = int64_t(a.width) * a.height, areaB = int64_t(b.width) * b.height;
        return areaA != areaB ? areaA > areaB : a.bitCount > b.bitCount;
    });
    // An entry whose data fails to decode is skipped. nullopt comes only when no entry decodes.
    for (const IconDirEntry& e : entries) {
        if (auto img = decodeIconImage(dataOf(e)))
            return img;
    }
    return std::nullopt;
}

// The icon a thumbnail shows, when the file is an icon container; nullopt for other files.
std::optional<IconImage> thumbnailIcon(ByteView file)
{
    // An executable uses only its first icon group. An executable with no group, or an unreadable
    // one, gives no icon rather than falling through to the other readers.
    if (auto exe = ExeResources::open(file)) {
        if (exe->groupCount() == 0)
            return std::nullopt;
        auto entries = exe->group(0);
        if (!entries)
            return std::nullopt;
        return largestImage(*entries, [&](const IconDirEntry& e) { return exe->iconData(e.offset); });
    }
    // Here each entry's offset and byte count slice the file itself.
    if (auto entries = readIconDirectory(file))
        return largestImage(*entries, [&](const IconDirEntry& e) { return file.sub(e.offset, e.bytes); });
    if (auto ani = readAniFile(file)) {
        // An animated cursor shows the frame for step 0.
        if (const IconImage* first = ani->frameForStep(0))
            return *first;
    }
    return std::nullopt;
}

QSize fitted(QSize natural, int size, bool enlarge)
{
    // Without enlarge, an image already within size x size keeps its size. Otherwise it is scaled
    // to fit with its aspect ratio kept: 400x100 at 64 gives 64x16. expandedTo keeps each side at
    // least 1, so 1000x1 gives 64x1 rather than 64x0.
    if (!enlarge && natural.width() <= size && natural.height() <= size)
        return natural;
    return natural.scaled(size, size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Averages factor x factor blocks (weighted by alpha, so that transparent pixels lend no
// colour): one pass over a large bitmap brings it near the thumbnail's size, where Qt's smooth
// scaling of the whole picture would take several times longer.
QImage boxReduced(const QImage& source, int factor)
{
    const QImage src = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    // Rows and columns that do not fill a whole block are dropped: 100x100 with factor 3 gives
    // 33x33.
    const int w = src.width() / factor, h = src.height() / factor;
    QImage out(w, h, QImage::Format_ARGB32);
    const uint64_t n = uint64_t(factor) * uint64_t(factor);
    // Only one row of output blocks is summed at a time. Each output pixel has four sums: red,
    // green and blue weighted by alpha, and alpha itself.
    std::vector<uint64_t> sums(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < factor; ++dy) {
            const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y * factor + dy));
            for (int x = 0; x < w; ++x) {
                uint64_t* s = &sums[size_t(x) * 4];
                for (const QRgb* p = line + size_t(x) * factor, *end = p + factor; p != end; ++p) {
                    const uint64_t a = qAlpha(*p);
                    s[0] += qRed(*p) * a;
                    s[1] += qGreen(*p) * a;
                    s[2] += qBlue(*p) * a;
                    s[3] += a;
                }
            }
        }
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint64_t* s = &sums[size_t(x) * 4];
            // Colour is the alpha-weighted mean. Alpha is the rounded mean over all factor*factor
            // pixels. A fully transparent block gives 0.
            o[x] = s[3] ? qRgba(int(s[0] / s[3]), int(s[1] / s[3]), int(s[2] / s[3]), int((s[3] + n / 2) / n)) : 0;
        }
    }
    return out;
}

QImage scaledImage(const QImage& image, int size)
{
    const QSize target = fitted(image.size(), size, false);
    if (target == image.size())
        return image;
    // factor is how many whole times the target fits into the image. For 256x256 to 48x48 it is 5:
    // box reduction gives 51x51 and smooth scaling finishes at 48x48. Below 2, only smooth scaling
    // is used.
    const int factor = std::min(image.width() / target.width(), image.height() / target.height());
    const QImage nearer = factor >= 2 ? boxReduced(image, factor) : image;
    return nearer.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage played(const Picture& picture, int size)
{
    // A metafile is always scaled to fill the size, enlarged if small. Its himetric extent sets
    // only the aspect ratio.
    QImage out(fitted(picture.himetric(), size, true), QImage::Format_ARGB32_Premultiplied);
    // The new image's memory is not initialised, and the picture may not cover every pixel.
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
    // Icon containers are tried before the empty test, so an empty file is reported as an invalid
    // picture.
    if (auto icon = thumbnailIcon(bytes))
        return scaledImage(iconAsArgb(*icon), size);
    if (bytes.empty())
        throw AppError(err::InvalidPicture);
    // A BMP reduced for a preview is sampled, not averaged: its thumbnail is made from all its
    // pixels.
    const QSize reduceTo = bytes.startsWith("BM", 2) ? QSize() : QSize(size, size);
    // BMP data is decoded at full size (an empty QSize); other formats may be reduced toward size
    // x size while decoding. fromRawData wraps the mapped bytes without copying them, which holds
    // because file outlives the decode.
    const Picture picture = decodePicture(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), reduceTo);
    switch (picture.kind()) {
    case PictureKind::Bitmap: return scaledImage(picture.bitmap(), size);
    case PictureKind::Icon: return scaledImage(iconAsArgb(picture.icon()), size);
    case PictureKind::Metafile: return played(picture, size);
    }
    // Reached only when kind holds a value outside the listed cases.
    throw AppError(err::InvalidPicture);
}

bool thumbnailMayDrawText(ByteView head)
{
    // BM, MZ, the icon and cursor directory headers, an animated cursor or a recognised raster
    // format count as bitmaps or icons. Any other head may draw text.
    const bool bitmapOrIcons = head.startsWith("BM", 2) || head.startsWith("MZ", 2) || isAniFile(head) ||
                               head.startsWith("\0\0\1\0", 4) || head.startsWith("\0\0\2\0", 4) ||
                               rasterFormatOf(head) != nullptr;
    return !bitmapOrIcons;
}

}  // namespace fern
