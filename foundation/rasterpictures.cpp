#include "rasterpictures.h"

#include <QBuffer>
#include <QImageReader>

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

std::optional<QSize> qtBitmapSize(const QByteArray& bytes, const char* format)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || !imageSizeAllowed(size.width(), size.height()))
        return std::nullopt;
    return size;
}

std::optional<Picture> decodeQtBitmap(const QByteArray& bytes, const char* format, QSize previewSize, double ppi)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The declared size is checked before a pixel is allocated: a header may lie.
    const QSize full = reader.size();
    if (!full.isValid() || !imageSizeAllowed(full.width(), full.height()))
        return std::nullopt;
    // Only JPEG decodes at a reduced scale (libjpeg's DCT scaling); the other handlers that take
    // a scaled size decode in full and then scale, which saves nothing, and Qt's PNG handler
    // then hands back semi-transparent pixels darkened.
    if (previewSize.isValid() && !previewSize.isEmpty() && qstrcmp(format, "jpeg") == 0 &&
        (full.width() > previewSize.width() || full.height() > previewSize.height()) &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // At least the preview's size in both directions, keeping the aspect.
        QSize scaled = full.scaled(previewSize, Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(scaled.boundedTo(full));
    }
    QImage img = reader.read();
    if (img.isNull())
        return std::nullopt;
    const QSize himetric(pixelsToHimetric(full.width(), ppi), pixelsToHimetric(full.height(), ppi));
    return Picture::fromBitmap(img.convertToFormat(QImage::Format_ARGB32), himetric);
}

std::optional<Picture> decodeRasterPicture(const QByteArray& bytes, QSize previewSize, double ppi)
{
    const char* format = rasterFormatOf(ByteView(bytes.constData(), size_t(bytes.size())));
    if (!format)
        return std::nullopt;
    return decodeQtBitmap(bytes, format, previewSize, ppi);
}

}  // namespace fern
