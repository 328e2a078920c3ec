// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtfpicture.h"

#include "bytereader.h"
#include "dib.h"
#include "dibheader.h"
#include "gdiplayer.h"
#include "metafile.h"
#include "picture.h"
#include "rasterpictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <new>

namespace fern {

namespace {

ByteView viewOf(const QByteArray& bytes) { return ByteView(bytes.constData(), size_t(bytes.size())); }

// Reads four bytes from at as a big-endian word, the order PNG stores its IHDR fields in. The
// caller must first check that at + 4 lies within b.
uint32_t bigEndian32(const QByteArray& b, qsizetype at)
{
    uint32_t v = 0;
    for (qsizetype i = 0; i < 4; ++i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}

// The picture's own size in pixels at 96 per inch, read from its header alone.
std::optional<QSize> naturalSize(const RtfPict& pict)
{
    switch (pict.format) {
    case RtfPictFormat::Png:
        // IHDR follows the 8-byte signature and its 4-byte length, so its type sits at 12 and the
        // width and height at 16 and 20. Each side is capped at 2^30 so the cast to int stays
        // positive: 0xFFFFFFFF becomes 1073741824.
        if (pict.data.size() < 24 || !pict.data.startsWith("\x89PNG\r\n\x1a\n") || pict.data.mid(12, 4) != "IHDR")
            return std::nullopt;
        return QSize(int(std::min<uint32_t>(bigEndian32(pict.data, 16), 1u << 30)),
                     int(std::min<uint32_t>(bigEndian32(pict.data, 20), 1u << 30)));
    case RtfPictFormat::Jpeg: {
        // QBuffer takes a non-const QByteArray, hence the local copy; QImageReader::size() reads
        // only the header.
        QByteArray data = pict.data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        const QSize size = reader.size();
        return size.isValid() ? std::optional<QSize>(size) : std::nullopt;
    }
    case RtfPictFormat::Dib:
        if (auto h = peekDibHeader(viewOf(pict.data), false))
            return QSize(h->width, h->height);
        return std::nullopt;
    case RtfPictFormat::Wmf:
    case RtfPictFormat::Emf:
        if (auto m = Metafile::parse(pict.data)) {
            const QSize hm = m->himetric();
            // HIMETRIC is hundredths of a millimetre, 2540 to the inch: 25400 HIMETRIC becomes 960
            // pixels.
            return QSize(int(std::lround(hm.width() * 96.0 / 2540.0)), int(std::lround(hm.height() * 96.0 / 2540.0)));
        }
        return std::nullopt;
    case RtfPictFormat::Unknown:
        break;
    }
    return std::nullopt;
}

// A bitmap decoded at no less than size (JPEG decodes at a reduced scale).
std::optional<Picture> decodeBitmap(const RtfPict& pict, QSize size)
{
    // A DIB ignores size: it is decoded whole, and its HIMETRIC size comes from its pixels at 96
    // per inch. Other formats go to the raster decoder, which may reduce them.
    if (pict.format == RtfPictFormat::Dib) {
        auto dib = decodeDib(viewOf(pict.data), std::nullopt, false);
        if (!dib)
            return std::nullopt;
        const QSize px = dib->image.size();
        return Picture::fromBitmap(std::move(dib->image), QSize(pixelsToHimetric(px.width(), 96), pixelsToHimetric(px.height(), 96)));
    }
    return decodeRasterPicture(pict.data, size, 96.0);
}

// Scales both sides by the square root of the allowed share, so the area falls within pixels while
// keeping the aspect. For 4000x3000 within 4194304, f is about 0.591, giving 2364x1773. When
// pixels is 0 the result is 0x0, which render takes as over the bounds.
QSize fitWithin(QSize size, int64_t pixels)
{
    const int64_t area = int64_t(size.width()) * size.height();
    if (area <= pixels)
        return size;
    const double f = std::sqrt(double(pixels) / double(area));
    return QSize(int(size.width() * f), int(size.height() * f));
}

}  // namespace

QSize rtfPictShownSize(const RtfPict& pict, QSize natural)
{
    const bool metafile = pict.format == RtfPictFormat::Wmf || pict.format == RtfPictFormat::Emf;
    // Each side: the goal in twips, else the stated size, else the picture's own; then scaled.
    auto side = [metafile](int goal, int stated, int own, int scale) {
        // Twips are 15 to a pixel at 96 per inch. A metafile's stated size is HIMETRIC and a
        // bitmap's is pixels. A scale of 0 or less means 100, and scales above 10000 are capped.
        // For example, a goal of 1440 twips at scale 50 gives 48 pixels.
        double px = own;
        if (goal > 0)
            px = goal / 15.0;
        else if (stated > 0)
            px = metafile ? stated * 96.0 / 2540.0 : stated;
        if (scale <= 0)
            scale = 100;
        return px * std::min(scale, 10000) / 100.0;
    };
    double w = side(pict.goalWidth, pict.width, natural.width(), pict.scaleX);
    double h = side(pict.goalHeight, pict.height, natural.height(), pict.scaleY);
    // A side under half a pixel would round to nothing, so render gives up on the picture.
    if (!(w >= 0.5 && h >= 0.5))
        return QSize();
    // Both sides shrink by the same factor so the longer one is kMaxShownSide: 32768x1000 becomes
    // 16384x500.
    const double over = std::max(w, h) / RtfPictures::kMaxShownSide;
    if (over > 1) {
        w /= over;
        h /= over;
    }
    // The floor of 1 keeps a very thin side visible after the cap.
    return QSize(std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h))));
}

std::optional<RtfPictures::Shown> RtfPictures::render(const RtfPict& pict)
{
    const std::optional<QSize> natural = naturalSize(pict);
    if (!natural || natural->width() <= 0 || natural->height() <= 0)
        return std::nullopt;
    const QSize shown = rtfPictShownSize(pict, *natural);
    if (!shown.isValid())
        return std::nullopt;
    // Every over-budget path returns out as it stands here, a null image with the shown size, so
    // the document keeps an empty space.
    Shown out{QImage(), shown};
    // Kept no larger than it shows, within what is left of the bounds.
    const QSize kept = fitWithin(shown, std::min(kPicturePixels, keptLeft_));
    if (kept.width() < 1 || kept.height() < 1)
        return out;
    try {
        std::optional<Metafile> metafile;
        std::optional<Picture> picture;
        if (pict.format == RtfPictFormat::Wmf || pict.format == RtfPictFormat::Emf) {
            metafile = Metafile::parse(pict.data);
            if (!metafile)
                return std::nullopt;
        } else {
            // The whole source area is charged, even when the decoder reduces. A 6000x4000 photo
            // costs 24000000 of the 25165824 allowed to one picture.
            const int64_t source = int64_t(natural->width()) * natural->height();
            if (!imageSizeAllowed(natural->width(), natural->height()) || source > kDecodePicturePixels ||
                source > decodeLeft_)
                return out;
            // Charged before decoding, so a decode that fails still uses up its share.
            decodeLeft_ -= source;
            picture = decodeBitmap(pict, kept);
            if (!picture)
                return std::nullopt;
        }
        // Drawn at the kept size; the text layout stretches it to shown.
        QImage image(kept, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return out;
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QRectF target(QPointF(0, 0), QSizeF(kept));
        // The metafiles of one document share one playing's budget: a document of many
        // costly drawings is no slower to open than one of them.
        if (metafile)
            metafile->play(painter, target, &playBudget_);
        else
            picture->draw(painter, target);
        painter.end();
        // Only a picture that was drawn is charged against the document's kept pixels.
        keptLeft_ -= int64_t(kept.width()) * kept.height();
        out.image = std::move(image);
    } catch (const std::bad_alloc&) {
        // Memory ran out on the way: the picture shows as an empty space, the document goes on.
    }
    return out;
}

}  // namespace fern
