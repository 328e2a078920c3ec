// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A loaded picture: a bitmap (BMP, GIF, JPEG, PNG, WebP, TIFF), a metafile (WMF, EMF, and
// SVG drawings, which scale the same way) or an icon (ICO, CUR), with its size in HIMETRIC,
// drawable at any size. Recognised by content; anything else
// fails as an invalid picture (481). No path gives an empty picture.

#include "iconimage.h"
#include "metafile.h"
#include "pictureprobe.h"  // pixelsToHimetric, himetricToPixels
#include "svgpicture.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

namespace fern {

enum class PictureKind { Bitmap, Metafile, Icon };

class Picture {
public:
    PictureKind kind() const { return kind_; }
    // Width and height in HIMETRIC (hundredths of a millimetre).
    QSize himetric() const { return himetric_; }
    // The picture's own size in pixels at the given pixels per inch: a bitmap's true pixel
    // count when the HIMETRIC size was made at the same resolution.
    QSize pixelSize(double pixelsPerInch) const;

    // Bitmaps: the decoded image (reduced when loaded for a preview).
    const QImage& bitmap() const { return bitmap_; }
    const IconImage& icon() const { return icon_; }
    const Metafile* metafile() const { return metafile_.get(); }
    // An SVG drawing, of the metafile kind; nullptr for every other picture.
    const SvgDrawing* svg() const { return svg_.get(); }

    // Draws the picture stretched over target.
    void draw(QPainter& painter, const QRectF& target) const;
    // The picture rendered at size, over background (transparent parts show it).
    QImage render(QSize size, QRgb background) const;

    static Picture fromBitmap(QImage image, QSize himetric);
    static Picture fromIcon(IconImage icon, QSize himetric);
    static Picture fromMetafile(std::shared_ptr<const Metafile> metafile);
    static Picture fromSvg(std::shared_ptr<const SvgDrawing> svg);

private:
    PictureKind kind_ = PictureKind::Bitmap;
    QSize himetric_;
    QImage bitmap_;
    IconImage icon_;
    std::shared_ptr<const Metafile> metafile_;
    std::shared_ptr<const SvgDrawing> svg_;
};


// Loads path as a picture. previewSize, when valid, lets bitmaps decode at a reduced scale
// (at least that size, keeping the aspect); the HIMETRIC size is always the full picture's.
// Throws AppError: 481 for a file that is not a picture, the file errors otherwise.
Picture loadPicture(const QString& path, QSize previewSize = QSize(), double pixelsPerInch = 96.0);
// The same from bytes already read.
Picture decodePicture(const QByteArray& bytes, QSize previewSize = QSize(), double pixelsPerInch = 96.0);

}  // namespace fern
