// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include "apperror.h"
#include "bytereader.h"
#include "dib.h"
#include "filerows.h"
#include "icoreader.h"
#include "mappedfile.h"
#include "nativenames.h"
#include "rasterpictures.h"

#include <QPainter>
#include <new>

namespace fern {

QSize Picture::pixelSize(double ppi) const
{
    // Rounded: the HIMETRIC of a 640-pixel bitmap is 16933, which cut back gives 639.
    return QSize(himetricToPixels(himetric_.width(), ppi), himetricToPixels(himetric_.height(), ppi));
}

Picture Picture::fromBitmap(QImage image, QSize himetric)
{
    Picture p;
    p.kind_ = PictureKind::Bitmap;
    p.bitmap_ = std::move(image);
    p.himetric_ = himetric;
    return p;
}

Picture Picture::fromIcon(IconImage icon, QSize himetric)
{
    Picture p;
    p.kind_ = PictureKind::Icon;
    p.icon_ = std::move(icon);
    p.himetric_ = himetric;
    return p;
}

Picture Picture::fromMetafile(std::shared_ptr<const Metafile> metafile)
{
    Picture p;
    p.kind_ = PictureKind::Metafile;
    p.himetric_ = metafile->himetric();
    p.metafile_ = std::move(metafile);
    return p;
}

Picture Picture::fromSvg(std::shared_ptr<const SvgDrawing> svg)
{
    Picture p;
    p.kind_ = PictureKind::Metafile;
    p.himetric_ = svg->himetric();
    p.svg_ = std::move(svg);
    return p;
}

// The picture's kind picks how it is drawn; an SVG drawing shares the metafile kind, so that case
// plays whichever of metafile_ or svg_ is set.
void Picture::draw(QPainter& painter, const QRectF& target) const
{
    switch (kind_) {
    case PictureKind::Bitmap:
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, bitmap_);
        painter.restore();
        break;
    case PictureKind::Icon: {
        // Transparent where the mask is set; drawn with its own pixels, not smoothed.
        QImage shown = icon_.color.copy();
        // Works on a copy because draw is const. The mask is read one byte per pixel. Where the
        // mask is set and the icon has no alpha, a coloured pixel becomes opaque (0x00FF0000 gives
        // 0xFFFF0000) and a black one becomes fully transparent (0). Unmasked pixels keep their
        // stored value.
        for (int y = 0; y < shown.height(); ++y) {
            auto* c = reinterpret_cast<QRgb*>(shown.scanLine(y));
            const uchar* m = icon_.mask.constScanLine(y);
            for (int x = 0; x < shown.width(); ++x) {
                if (m[x] && !icon_.hasAlpha)
                    c[x] = (c[x] & 0xFFFFFF) ? (0xFF000000u | (c[x] & 0xFFFFFF)) : 0;
            }
        }
        painter.drawImage(target, shown);
        break;
    }
    case PictureKind::Metafile:
        if (metafile_)
            metafile_->play(painter, target);
        else if (svg_)
            svg_->play(painter, target);
        break;
    }
}

QImage Picture::render(QSize size, QRgb background) const
{
    // An empty size still gives a 1 x 1 image for the painter to open. RGB32 has no alpha, so the
    // fill forces the background opaque and transparent parts of the picture show it.
    QImage out(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    out.fill(0xFF000000u | background);
    QPainter p(&out);
    draw(p, QRectF(QPointF(0, 0), QSizeF(out.size())));
    return out;
}

namespace {

QSize himetricOf(QSize px, double ppi) { return QSize(pixelsToHimetric(px.width(), ppi), pixelsToHimetric(px.height(), ppi)); }

// previewSize, when valid, reduces a larger bitmap to at least that size, keeping the aspect,
// by reading only the pixels it shows: a preview of a 72 MB bitmap touches a few megabytes
// of it and makes no full-size image.
std::optional<Picture> decodeBmp(ByteView v, QSize previewSize, double ppi, const RowReader* rows = nullptr)
{
    if (!v.startsWith("BM", 2))
        return std::nullopt;
    // bfOffBits counts from the start of the file, but the DIB bytes begin after the 14-byte file
    // header. An offset of 54 therefore becomes 40 within the DIB. Values under 14 are refused
    // because the subtraction would wrap.
    auto offBits = v.u32(10);
    if (!offBits || *offBits < 14)
        return std::nullopt;
    const ByteView dibBytes = v.from(14);
    const uint64_t pixelOffset = uint64_t(*offBits) - 14;
    if (previewSize.isValid() && !previewSize.isEmpty()) {
        auto info = peekDibHeader(dibBytes, false);
        if (!info)
            return std::nullopt;
        const QSize full(info->width, info->height);
        // A bitmap no larger than the preview in both sides is decoded in full below.
        if (full.width() > previewSize.width() || full.height() > previewSize.height()) {
            // For example, 4000 x 3000 into a 200 x 200 preview gives 266 x 200: the short side
            // meets the preview and the long side keeps the aspect. boundedTo stops a side growing
            // past the original.
            const QSize reduced = full.scaled(previewSize, Qt::KeepAspectRatioByExpanding).boundedTo(full);
            auto image = decodeDibReduced(dibBytes, pixelOffset, reduced, rows);
            if (!image)
                return std::nullopt;
            // The HIMETRIC size comes from the full dimensions, not the reduced ones.
            return Picture::fromBitmap(std::move(*image), himetricOf(full, ppi));
        }
    }
    auto dib = decodeDib(dibBytes, pixelOffset, false);
    if (!dib)
        return std::nullopt;
    QSize size = dib->image.size();
    return Picture::fromBitmap(std::move(dib->image), himetricOf(size, ppi));
}

}  // namespace

namespace {
// The decoders are tried in a fixed order (BMP, other raster formats, icons, metafiles, SVG), and
// the first to accept the bytes wins. Anything left over is an invalid picture.
Picture decodeKnownPicture(const QByteArray& bytes, QSize previewSize, double ppi)
{
    ByteView v(bytes.constData(), size_t(bytes.size()));
    if (auto p = decodeBmp(v, previewSize, ppi))
        return *p;
    if (auto p = decodeRasterPicture(bytes, previewSize, ppi))
        return *p;
    if (auto entries = readIconDirectory(v)) {
        if (auto icon = readIcoFile(v)) {
            QSize size = icon->color.size();
            return Picture::fromIcon(std::move(*icon), himetricOf(size, ppi));
        }
    }
    if (auto meta = Metafile::parse(bytes))
        return Picture::fromMetafile(std::make_shared<const Metafile>(std::move(*meta)));
    if (auto svg = SvgDrawing::parse(bytes))
        return Picture::fromSvg(std::move(svg));
    throw AppError(err::InvalidPicture);
}
}  // namespace

// Running out of memory during the decode is reported as an invalid picture rather than escaping
// as bad_alloc.
Picture decodePicture(const QByteArray& bytes, QSize previewSize, double ppi)
{
    try {
        return decodeKnownPicture(bytes, previewSize, ppi);
    } catch (const std::bad_alloc&) {
        // A picture too large for the memory left is not one this program can show.
        throw AppError(err::InvalidPicture);
    }
}

Picture loadPicture(const QString& path, QSize previewSize, double ppi)
{
    if (path.isEmpty())
        return Picture::fromBitmap(QImage(), QSize(0, 0));  // no file named: an empty picture
    MappedFile file(path);  // throws the file's own error
    ByteView v = file.bytes();
    if (v.empty())
        throw AppError(err::InvalidPicture);
    // A picture made while the file shrank under the reads was made partly of zeros: the
    // file reads as damaged.
    if (previewSize.isValid() && !previewSize.isEmpty() && v.startsWith("BM", 2)) {
        // The row reader starts 14 bytes in, the same base as the DIB bytes decodeBmp hands on, so
        // offsets within the DIB address the file correctly.
        const FileRows rowFile(nativeName(path).toStdString());
        const std::optional<RowReader> rows = rowFile.reader(14);
        auto p = decodeBmp(v, previewSize, ppi, rows ? &*rows : nullptr);
        // Checked before the result is used, so a file that shrank during the reads throws instead
        // of giving a picture partly made of zeros. A BMP the reduced path refused falls through
        // to the full decode below.
        file.checkWhole();
        if (p)
            return *p;
    }
    if (previewSize.isValid() && !previewSize.isEmpty() && decodesReduced(v)) {
        const FileRows rowFile(nativeName(path).toStdString());
        // The reduced raster decoders read from the start of the file, so the row reader starts at
        // offset 0. Unlike the BMP path, a failure here throws at once.
        const std::optional<RowReader> rows = rowFile.reader(0);
        auto p = decodeReducedRaster(v, previewSize, ppi, rows ? &*rows : nullptr);
        file.checkWhole();
        if (!p)
            throw AppError(err::InvalidPicture);
        return *p;
    }
    // fromRawData wraps the mapped bytes without copying them, and the whole-file check follows
    // the decode as on the other paths.
    Picture picture = decodePicture(
        QByteArray::fromRawData(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())), previewSize, ppi);
    file.checkWhole();
    return picture;
}

}  // namespace fern
