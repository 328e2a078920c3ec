// SPDX-License-Identifier: GPL-3.0-or-later
#include "formatfixtures.h"

#include "fixtures.h"

#include <QBuffer>

namespace fern::test {

// The result of save is not checked, so the caller sees only the bytes that reached the buffer,
// which are none if nothing was written.
QByteArray encodeWithQt(const QImage& img, const char* format, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format, quality);
    return out;
}

QByteArray webpClaimingCanvas(const QByteArray& webp, int w, int h)
{
    QByteArray vp8x("VP8X");
    // The VP8X payload is 10 bytes: 4 of flags, then the canvas width and height less one, each in
    // 3 little-endian bytes; w = 300 stores 299 as 2B 01 00.
    put32(vp8x, 10);
    put32(vp8x, 0);  // no flags: a still image
    for (int v : {w - 1, h - 1}) {
        put8(vp8x, v & 0xFF);
        put8(vp8x, (v >> 8) & 0xFF);
        put8(vp8x, (v >> 16) & 0xFF);
    }
    // The encoder's own chunks are kept as they are, so they follow the new VP8X chunk.
    const QByteArray chunks = webp.mid(12);  // after "RIFF", its size and "WEBP"
    QByteArray out("RIFF");
    // The RIFF size counts "WEBP" and every chunk after it: 4 + 18 (the whole VP8X chunk) + the
    // copied chunks.
    put32(out, uint32_t(4 + vp8x.size() + chunks.size()));
    return out + "WEBP" + vp8x + chunks;
}

QByteArray makeSvg(const QString& viewBox, const QString& body, const QString& rootAttributes)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "viewBox=\"%1\" %2>%3</svg>\n")
        .arg(viewBox, rootAttributes, body)
        .toUtf8();
}

QImage noiseImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A fixed seed makes the xorshift noise the same on every run, so fixtures and their sizes
    // repeat.
    quint32 seed = 2463534242u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // The low 24 bits give red, green and blue; alpha is forced opaque.
            img.setPixel(x, y, 0xFF000000u | (seed & 0xFFFFFF));
        }
    return img;
}

}  // namespace fern::test
