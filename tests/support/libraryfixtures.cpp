// SPDX-License-Identifier: GPL-3.0-or-later
#include "libraryfixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>

namespace fern::test {

QByteArray tiffOf(const QImage& image, bool tiled, const QImage& reducedCopy, bool alpha)
{
    // libtiff writes through a file path, so the file is built in a temporary directory, read
    // back, and removed when dir goes out of scope.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("t.tif").toLocal8Bit();
    TIFF* t = TIFFOpen(path.constData(), "w");
    // If the file cannot be opened, an empty array is returned.
    if (!t)
        return {};
    const uint32_t channels = alpha ? 4 : 3;
    // Each call writes one directory, setting every tag again, since after TIFFWriteDirectory
    // libtiff starts the next directory afresh.
    auto writeOne = [&](const QImage& source, uint32_t type) {
        // Converting to ARGB32 gives unpremultiplied pixels, matching the unassociated alpha
        // declared below.
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const uint32_t w = uint32_t(img.width()), h = uint32_t(img.height());
        // Type 0 marks the full picture; the copy is flagged as a reduced image.
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, type);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        if (alpha) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        auto bytesAt = [&](uint32_t x, uint32_t y, uint8_t* out) {
            // Pixels past the image edge come out as zero; a 70-pixel-wide image has tiles at x 0,
            // 32 and 64, and the last one has columns 70 to 95 zeroed.
            const QRgb c = x < w && y < h ? img.pixel(int(x), int(y)) : 0;
            out[0] = uint8_t(qRed(c));
            out[1] = uint8_t(qGreen(c));
            out[2] = uint8_t(qBlue(c));
            if (alpha)
                out[3] = uint8_t(qAlpha(c));
        };
        if (tiled) {
            const uint32_t side = 32;
            TIFFSetField(t, TIFFTAG_TILEWIDTH, side);
            TIFFSetField(t, TIFFTAG_TILELENGTH, side);
            // One tile buffer of 32 x 32 pixels, 4096 bytes with alpha, is refilled for each tile.
            std::vector<uint8_t> tile(side * side * channels);
            for (uint32_t ty = 0; ty < h; ty += side)
                for (uint32_t tx = 0; tx < w; tx += side) {
                    for (uint32_t y = 0; y < side; ++y)
                        for (uint32_t x = 0; x < side; ++x)
                            bytesAt(tx + x, ty + y, &tile[(y * side + x) * channels]);
                    // The tile is chosen by the pixel coordinates of its top-left corner.
                    TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
                }
        } else {
            // Seven rows per strip leave a short last strip: 20 rows give strips of 7, 7 and 6.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 7);
            std::vector<uint8_t> row(w * channels);
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x)
                    bytesAt(x, y, &row[x * channels]);
                // Rows are written in increasing order, as libtiff needs for compressed strips.
                TIFFWriteScanline(t, row.data(), y, 0);
            }
        }
        // Closes this directory; a further call adds the next one to the chain.
        TIFFWriteDirectory(t);
    };
    writeOne(image, 0);
    if (!reducedCopy.isNull())
        writeOne(reducedCopy, FILETYPE_REDUCEDIMAGE);
    // Closing flushes the file before it is read back.
    TIFFClose(t);
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray animatedWebp(const std::vector<QImage>& frames, bool lossyAfterFirst)
{
    // frames must hold at least one image; the first one sets the canvas size for all.
    const int w = frames.front().width(), h = frames.front().height();
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
    int timestamp = 0;
    for (const QImage& frame : frames) {
        const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
        WebPConfig config;
        WebPConfigInit(&config);
        // The first frame, at timestamp 0, is always lossless; later ones are lossy only when
        // asked.
        config.lossless = timestamp == 0 || !lossyAfterFirst;
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = w;
        picture.height = h;
        // ARGB32 lies in memory as blue, green, red, alpha on little-endian machines, hence the
        // BGRA import.
        WebPPictureImportBGRA(&picture, argb.constBits(), int(argb.bytesPerLine()));
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        // Every frame lasts 100 ms: timestamps run 0, 100, 200 and so on.
        timestamp += 100;
    }
    // A final call with no picture gives the end time of the last frame, so it lasts 100 ms too.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    // The bytes are copied before WebPDataClear frees the encoder's buffer.
    const QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

QByteArray losslessWebp(const QImage& image)
{
    // RGBA8888 stores bytes as red, green, blue, alpha, the order WebPEncodeLosslessRGBA reads.
    const QImage img = image.convertToFormat(QImage::Format_RGBA8888);
    uint8_t* data = nullptr;
    // A failed encode returns 0, so out is then empty.
    const size_t n = WebPEncodeLosslessRGBA(img.constBits(), img.width(), img.height(), int(img.bytesPerLine()), &data);
    const QByteArray out(reinterpret_cast<const char*>(data), qsizetype(n));
    WebPFree(data);
    return out;
}

QByteArray quickWebp(const QImage& image, bool lossless)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = lossless;
    config.quality = 100;
    // Method 0 is libwebp's fastest effort setting.
    config.method = 0;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = argb.width();
    picture.height = argb.height();
    WebPPictureImportBGRA(&picture, argb.constBits(), int(argb.bytesPerLine()));
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    // The encoder hands its output to the memory writer through this callback.
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    // A failed encode gives an empty array.
    const QByteArray out = ok ? QByteArray(reinterpret_cast<const char*>(writer.mem), qsizetype(writer.size)) : QByteArray();
    WebPMemoryWriterClear(&writer);
    return out;
}

}  // namespace fern::test
