// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturewriters.h"

#include "atomicfile.h"

#include <QtEndian>

namespace fern {

namespace {
// Each value is appended little-endian, as ICO and BMP headers store it.
void put16(QByteArray& b, uint16_t v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, uint32_t v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
// Writes the 40-byte info header in its fixed field order: size, width, height, one plane, bit
// count, no compression, image size, horizontal and vertical resolution, then zero for colours
// used and important.
void infoHeader(QByteArray& b, int width, int height, int bits, uint32_t imageBytes, uint32_t pelsPerMeter)
{
    put32(b, 40);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, uint16_t(bits));
    put32(b, 0);  // BI_RGB
    put32(b, imageBytes);
    put32(b, pelsPerMeter);
    put32(b, pelsPerMeter);
    put32(b, 0);
    put32(b, 0);
}

// Uses nearest-pixel scaling, so both the colour and the mask keep exact source values and no
// blending is introduced.
IconImage to32(const IconImage& icon)
{
    if (icon.width() == 32 && icon.height() == 32)
        return icon;
    IconImage out;
    out.color = icon.color.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    out.mask = icon.mask.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    out.hasAlpha = icon.hasAlpha;
    return out;
}
}  // namespace

QByteArray encodeIco(const IconImage& source)
{
    const IconImage icon = to32(source);
    const int n = 32;
    // For n = 32 the colour data is 32·32·4 = 4096 bytes and the AND mask is 32·4 = 128 bytes.
    // imageBytes is therefore 40 + 4096 + 128 = 4264.
    const uint32_t xorBytes = n * n * 4, andBytes = n * 4;  // 32 bits a row: already 4-aligned
    const uint32_t imageBytes = 40 + xorBytes + andBytes;
    QByteArray b;
    b.reserve(int(6 + 16 + imageBytes));
    // Icon directory: reserved 0, type 1 (icon), one image.
    put16(b, 0);
    put16(b, 1);
    put16(b, 1);
    // The single directory entry: width and height bytes, colour count 0, reserved 0, one plane,
    // 32 bits, the image size, and data offset 22 (a 6-byte directory plus a 16-byte entry).
    b.append(char(n));
    b.append(char(n));
    b.append(char(0));
    b.append(char(0));
    put16(b, 1);
    put16(b, 32);
    put32(b, imageBytes);
    put32(b, 6 + 16);
    // The height is doubled because the header describes the colour rows and the AND-mask rows
    // stacked together.
    infoHeader(b, n, 2 * n, 32, xorBytes + andBytes, 0);  // icons leave the resolution 0
    // Rows are written bottom-up, as bitmap data is stored.
    for (int y = n - 1; y >= 0; --y) {
        const auto* c = reinterpret_cast<const QRgb*>(icon.color.constScanLine(y));
        const uchar* m = icon.mask.constScanLine(y);
        for (int x = 0; x < n; ++x) {
            // Masked pixels are fully transparent; the others keep their alpha (opaque for
            // icons that carry none).
            int a = m[x] ? 0 : (icon.hasAlpha ? qAlpha(c[x]) : 255);
            QRgb px = c[x];
            b.append(char(qBlue(px)));
            b.append(char(qGreen(px)));
            b.append(char(qRed(px)));
            b.append(char(a));
        }
    }
    // Mask bits are packed most significant first: pixel byte·8+k goes to bit 7−k, so a row whose
    // only masked pixel is pixel 0 starts with byte 0x80.
    for (int y = n - 1; y >= 0; --y) {
        const uchar* m = icon.mask.constScanLine(y);
        for (int byte = 0; byte < 4; ++byte) {
            uchar bits = 0;
            for (int k = 0; k < 8; ++k)
                bits = uchar(bits | ((m[byte * 8 + k] ? 1 : 0) << (7 - k)));
            b.append(char(bits));
        }
    }
    return b;
}

QByteArray encodeBmp24(const QImage& source)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Each row is padded to a multiple of 4 bytes. For example, w = 5 gives 15 bytes, and
    // (15+3)&~3 = 16, so there is one zero pad byte.
    const uint32_t stride = uint32_t((w * 3 + 3) & ~3);
    const uint32_t imageBytes = stride * uint32_t(h);
    QByteArray b;
    b.reserve(int(54 + imageBytes));
    // The 14-byte file header: "BM", the total file size, a zero reserved dword, and the pixel
    // offset 54 (14 + 40).
    b.append("BM", 2);
    put32(b, 54 + imageBytes);
    put32(b, 0);
    put32(b, 54);
    infoHeader(b, w, h, 24, imageBytes, 3780);  // 96 DPI
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            b.append(char(qBlue(line[x])));
            b.append(char(qGreen(line[x])));
            b.append(char(qRed(line[x])));
        }
        for (uint32_t pad = uint32_t(w * 3); pad < stride; ++pad)
            b.append(char(0));
    }
    return b;
}

void writeIcoFile(const IconImage& icon, const QString& path) { writeFileAtomically(path, encodeIco(icon)); }

void writeBmpFile(const QImage& image, const QString& path) { writeFileAtomically(path, encodeBmp24(image)); }

}  // namespace fern
