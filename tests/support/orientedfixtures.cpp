// SPDX-License-Identifier: GPL-3.0-or-later
#include "orientedfixtures.h"

#include "fixtures.h"
#include "formatfixtures.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageWriter>
#include <cstdlib>

namespace fern::test {

namespace {
constexpr int kBlock = kOrientedBlock, kCols = kOrientedCols, kRows = kOrientedRows;
const QRgb kColours[kRows][kCols] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFF00, 0xFF00FF, 0x00FFFF}};

}  // namespace

QImage orientedStoredImage()
{
    QImage img(kCols * kBlock, kRows * kBlock, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, kColours[y / kBlock][x / kBlock]);
    return img;
}

namespace {
// The TIFF structure of an EXIF block holding one entry, the orientation, in either byte order.
QByteArray tiffWithOrientation(int orientation, bool bigEndian)
{
    QByteArray t;
    auto p16 = [&](int v) {
        if (bigEndian)
            t.append(char(v >> 8)).append(char(v & 0xFF));
        else
            t.append(char(v & 0xFF)).append(char(v >> 8));
    };
    auto p32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            t.append(char(bigEndian ? (v >> (24 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF));
    };
    t.append(bigEndian ? "MM" : "II");
    p16(42);
    p32(8);           // the first directory follows the header
    p16(1);           // one entry
    p16(0x0112);      // Orientation
    p16(3);           // SHORT
    p32(1);           // one value
    p16(orientation);  // in the first half of the value field
    p16(0);
    p32(0);  // no next directory
    return t;
}

}  // namespace

// A JPEG of the stored picture with an APP1 "Exif" block put right after its start marker.
QByteArray orientedJpeg(int orientation, bool bigEndian)
{
    const QByteArray jpeg = encodeWithQt(orientedStoredImage(), "jpeg", 100);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiffWithOrientation(orientation, bigEndian);
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A WebP (lossless) of the stored picture with an "EXIF" chunk after its image data, as
// the extended format allows (the VP8X header says so).
QByteArray orientedWebp(int orientation)
{
    const QByteArray plain = encodeWithQt(orientedStoredImage(), "webp");
    const QByteArray image = plain.mid(12);  // the one VP8L chunk
    const int w = kCols * kBlock, h = kRows * kBlock;
    QByteArray vp8x("VP8X", 4);
    put32(vp8x, 10);
    vp8x.append(char(0x08)).append(3, '\0');  // the EXIF flag
    for (int v : {w - 1, h - 1})
        vp8x.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF));
    const QByteArray tiff = tiffWithOrientation(orientation, false);
    QByteArray exif("EXIF", 4);
    put32(exif, uint32_t(tiff.size()));
    exif.append(tiff);
    if (tiff.size() % 2)
        exif.append('\0');
    const QByteArray chunks = vp8x + image + exif;
    QByteArray out("RIFF", 4);
    put32(out, uint32_t(chunks.size() + 4));
    return out + "WEBP" + chunks;
}

// A TIFF of the stored picture whose first directory records the orientation (Qt's writer
// puts the tag there and leaves the pixels as they are).
QByteArray orientedTiff(int orientation)
{
    using T = QImageIOHandler::Transformation;
    const T qt[9] = {T::TransformationNone, T::TransformationNone,        T::TransformationMirror,
                     T::TransformationRotate180, T::TransformationFlip,   T::TransformationFlipAndRotate90,
                     T::TransformationRotate90,  T::TransformationMirrorAndRotate90, T::TransformationRotate270};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(qt[orientation]);
    writer.write(orientedStoredImage());
    return out;
}

namespace {
// The stored pixel that upright pixel (x, y) shows, by the orientation's definition.
QPoint storedPixelOf(int x, int y, int orientation)
{
    const int w = kCols * kBlock, h = kRows * kBlock;
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 && std::abs(qBlue(a) - qBlue(b)) < 48;
}
}  // namespace

QString uprightMismatch(const QImage& img, int orientation)
{
    const bool sideways = orientation >= 5;
    const int uw = sideways ? kRows * kBlock : kCols * kBlock, uh = sideways ? kCols * kBlock : kRows * kBlock;
    if (img.size() != QSize(uw, uh))
        return QStringLiteral("size %1 x %2 where %3 x %4 belongs").arg(img.width()).arg(img.height()).arg(uw).arg(uh);
    const QImage stored = orientedStoredImage();
    for (int by = 0; by < uh / kBlock; ++by)
        for (int bx = 0; bx < uw / kBlock; ++bx) {
            const int x = bx * kBlock + kBlock / 2, y = by * kBlock + kBlock / 2;
            const QPoint s = storedPixelOf(x, y, orientation);
            if (!near(img.pixel(x, y), stored.pixel(s)))
                return QStringLiteral("block %1,%2: %3 where %4 belongs")
                    .arg(bx)
                    .arg(by)
                    .arg(img.pixel(x, y) & 0xFFFFFF, 6, 16, QChar(u'0'))
                    .arg(stored.pixel(s) & 0xFFFFFF, 6, 16, QChar(u'0'));
        }
    return {};
}

}  // namespace fern::test
