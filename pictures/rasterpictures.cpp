// SPDX-License-Identifier: GPL-3.0-or-later
#include "rasterpictures.h"

#include "exiforientation.h"
#include "jpegreduced.h"
#include "rgbaqimage.h"
#include "reduceddecode.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <algorithm>

namespace fern {

const char* rasterFormatOf(ByteView v)
{
    if (v.startsWith("\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (v.startsWith("RIFF", 4) && v.startsWith("WEBP", 4, 8))
        return "webp";
    // Classic TIFF (42) and BigTIFF (43), either byte order.
    if (v.startsWith("II*\0", 4) || v.startsWith("MM\0*", 4) || v.startsWith("II+\0", 4) || v.startsWith("MM\0+", 4))
        return "tiff";
    if (v.startsWith("GIF87a", 6) || v.startsWith("GIF89a", 6))
        return "gif";
    if (v.startsWith("\xFF\xD8\xFF", 3))
        return "jpeg";
    return nullptr;
}

std::optional<int64_t> jpegCoefficientBytes(ByteView v)
{
    if (!v.startsWith("\xFF\xD8", 2))
        return std::nullopt;
    uint64_t at = 2;
    while (v.has(at, 4)) {
        if (*v.u8(at) != 0xFF)
            return std::nullopt;
        const uint8_t marker = *v.u8(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        const uint64_t length = *v.be16(at + 2);
        if (length < 2 || marker == 0xDA || marker == 0xD9)
            return std::nullopt;  // a scan, or the end, before any frame header
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            at += 2 + length;
            continue;
        }
        const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        if (!v.has(at + 4, 6))
            return std::nullopt;
        const int64_t height = *v.be16(at + 5), width = *v.be16(at + 7);
        const int components = *v.u8(at + 9);
        if (!progressive)
            return 0;
        int hMax = 1, vMax = 1;
        for (int c = 0; c < components && v.has(at + 10 + uint64_t(c) * 3, 3); ++c) {
            const uint8_t sampling = *v.u8(at + 11 + uint64_t(c) * 3);
            hMax = std::max(hMax, sampling >> 4);
            vMax = std::max(vMax, sampling & 15);
        }
        int64_t bytes = 0;
        for (int c = 0; c < components && v.has(at + 10 + uint64_t(c) * 3, 3); ++c) {
            const uint8_t sampling = *v.u8(at + 11 + uint64_t(c) * 3);
            const int h = std::max(1, sampling >> 4), w = std::max(1, sampling & 15);
            // Blocks of 8 x 8 coefficients of two bytes each, rounded up to whole blocks.
            const int64_t columns = (width * h + hMax - 1) / hMax, rows = (height * w + vMax - 1) / vMax;
            bytes += ((columns + 7) / 8) * ((rows + 7) / 8) * 64 * 2;
        }
        return bytes;
    }
    return std::nullopt;
}

namespace {
// The orientation a photo records, for the formats that carry EXIF.
int recordedOrientation(const QByteArray& bytes, const char* format)
{
    if (qstrcmp(format, "jpeg") != 0 && qstrcmp(format, "tiff") != 0 && qstrcmp(format, "webp") != 0)
        return 1;
    return exifOrientation(ByteView(bytes.constData(), size_t(bytes.size())));
}

QSize upright(QSize stored, int orientation) { return orientationSwapsSides(orientation) ? stored.transposed() : stored; }

// The stored pixels turned as the orientation says. Done here rather than by Qt's handlers,
// which do it for some formats and not others, so that every format and the header-only
// probe agree.
QImage turnedUpright(const QImage& img, int orientation)
{
    switch (orientation) {
    case 2: return img.mirrored(true, false);
    case 3: return img.mirrored(true, true);
    case 4: return img.mirrored(false, true);
    case 5: return img.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return img.transformed(QTransform().rotate(90));
    case 7: return img.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return img.transformed(QTransform().rotate(270));
    default: return img;
    }
}
}  // namespace

std::optional<QSize> qtBitmapSize(const QByteArray& bytes, const char* format)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The format is known from the signature: no other plugin is loaded to guess it.
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || !imageSizeAllowed(size.width(), size.height()))
        return std::nullopt;
    return upright(size, recordedOrientation(bytes, format));
}

std::optional<Picture> decodeQtBitmap(const QByteArray& bytes, const char* format, QSize previewSize, double ppi)
{
    // A preview of a format with a decoder of its own is reduced while it is read, and
    // needs no Qt plugin at all.
    if (previewSize.isValid() && !previewSize.isEmpty() && reducedDecoderFor(format))
        return decodeReducedRaster(ByteView(bytes.constData(), size_t(bytes.size())), previewSize, ppi);
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The format is known from the signature: no other plugin is loaded to guess it.
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);  // turned below, the same way for every format
    const int orientation = recordedOrientation(bytes, format);
    // The declared size is checked before a pixel is allocated: a header may lie.
    const QSize full = reader.size();
    if (!full.isValid() || !imageSizeAllowed(full.width(), full.height()))
        return std::nullopt;
    // A progressive JPEG holds all its coefficients while it decodes, at any scale: a file of
    // 176 bytes could ask for 546 MB.
    if (qstrcmp(format, "jpeg") == 0) {
        const auto coefficients =
            jpegCoefficientBytes(ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        if (coefficients && *coefficients > kMaxJpegCoefficientBytes)
            return std::nullopt;
    }
    const QSize shown = upright(full, orientation);
    const QSize himetric(pixelsToHimetric(shown.width(), ppi), pixelsToHimetric(shown.height(), ppi));
    // JPEG decodes at a reduced scale (libjpeg's DCT scaling, then averaged as the rows come),
    // as the thumbnails do; at least the preview's size in both directions, keeping the aspect.
    const bool reduce = previewSize.isValid() && !previewSize.isEmpty() &&
                        (full.width() > previewSize.width() || full.height() > previewSize.height());
    if (reduce && qstrcmp(format, "jpeg") == 0) {
        const QSize want = shown.scaled(previewSize, Qt::KeepAspectRatioByExpanding).boundedTo(shown);
        if (auto reduced = decodeJpegReduced(ByteView(bytes.constData(), size_t(bytes.size())),
                                             {want.width(), want.height()}))
            return Picture::fromBitmap(qimageOf(*reduced), himetric);
    }
    // The other handlers that take a scaled size decode in full and then scale, which saves
    // nothing, and Qt's PNG handler then hands back semi-transparent pixels darkened; a JPEG
    // the reduced decoder refused is tried by Qt's.
    if (reduce && qstrcmp(format, "jpeg") == 0 && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // At least the preview's size in both directions, keeping the aspect; the preview's
        // sides are the upright ones, the decoder's the stored ones.
        QSize scaled = full.scaled(upright(previewSize, orientation), Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(scaled.boundedTo(full));
    }
    QImage img = reader.read();
    if (img.isNull())
        return std::nullopt;
    return Picture::fromBitmap(turnedUpright(img.convertToFormat(QImage::Format_ARGB32), orientation), himetric);
}

bool decodesReduced(ByteView bytes)
{
    const char* format = rasterFormatOf(bytes);
    return format && reducedDecoderFor(format);
}

std::optional<Picture> decodeReducedRaster(ByteView bytes, QSize previewSize, double ppi, const RowReader* reader)
{
    const char* format = rasterFormatOf(bytes);
    const ReducedDecoder decode = format ? reducedDecoderFor(format) : nullptr;
    if (!decode)
        return std::nullopt;
    const int orientation = qstrcmp(format, "png") == 0 ? 1 : exifOrientation(bytes);
    auto reduced = decode(bytes, upright(previewSize, orientation), reader);
    if (!reduced)
        return std::nullopt;
    const QSize shown = upright(reduced->full, orientation);
    const QSize himetric(pixelsToHimetric(shown.width(), ppi), pixelsToHimetric(shown.height(), ppi));
    return Picture::fromBitmap(turnedUpright(reduced->image, orientation), himetric);
}

std::optional<Picture> decodeRasterPicture(const QByteArray& bytes, QSize previewSize, double ppi)
{
    const char* format = rasterFormatOf(ByteView(bytes.constData(), size_t(bytes.size())));
    if (!format)
        return std::nullopt;
    return decodeQtBitmap(bytes, format, previewSize, ppi);
}

}  // namespace fern
