// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a starting corpus for each fuzz target: the fixtures the tests use, so that the
// fuzzers begin from valid files of every form rather than from nothing.
//   fuzz_seeds DIR   ->  DIR/dib, DIR/ico, DIR/ani, DIR/exe, DIR/metafile, DIR/svg, DIR/rtf, DIR/reduced,
//                        DIR/quick

#include "fixtures.h"
#include "formatfixtures.h"
#include "libraryfixtures.h"
#include "metafixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <png.h>
#include <vector>

using namespace fern::test;

namespace {

// The forms Qt does not write, each by its own library: the reduced decoders read every row
// layout these have (Adam7 passes, tiles, animation frames), and a fuzzer seldom finds one
// by mutating the others.

// An Adam7-interlaced PNG of 8-bit RGBA, or of 16-bit RGB when deep.
QByteArray interlacedPng(const QImage& source, bool deep)
{
    // Converting to RGBA8888 first gives four bytes per pixel in R, G, B, A order on every
    // scanline, which the copy loop below depends on when it reads line[x * 4 + c] in both forms.
    const QImage img = source.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here; both structs are released and an empty array
    // is returned, so a failed encode is written out as an empty seed file rather than a partial
    // one.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The encoded bytes go through a callback that appends each chunk to out, passed as libpng's
    // io pointer; the flush callback is null.
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep data, size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(n));
        },
        nullptr);
    // The deep form has three 16-bit channels, six bytes per pixel; the other has four 8-bit
    // channels, four bytes per pixel. For the 70-pixel-wide photo a deep row is 70 * 3 * 16 / 8 =
    // 420 bytes.
    const int w = img.width(), h = img.height(), channels = deep ? 3 : 4, depth = deep ? 16 : 8;
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, deep ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One buffer per row. The row vectors are never resized afterwards, so the pointers collected
    // below stay valid until the image is written.
    std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w * channels * depth / 8)));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // In the deep form c only runs to 2, so the alpha byte of each RGBA pixel is
                // skipped.
                const png_byte v = line[x * 4 + c];
                if (deep) {
                    // PNG stores 16-bit samples high byte first, so the 8-bit value becomes the
                    // high byte. The low byte is x * 7 + y, truncated to a byte, so the low bytes
                    // differ across the image; pixel (2, 1) gets 15.
                    rows[size_t(y)][size_t((x * channels + c) * 2)] = v;
                    rows[size_t(y)][size_t((x * channels + c) * 2 + 1)] = png_byte(x * 7 + y);
                } else {
                    rows[size_t(y)][size_t(x * channels + c)] = v;
                }
            }
        pointers.push_back(rows[size_t(y)].data());
    }
    // Interlace handling makes libpng build the Adam7 passes itself from the full rows that
    // png_write_image receives.
    png_set_interlace_handling(png);
    png_write_image(png, pointers.data());
    // Writes the closing chunk; the null info pointer adds no chunks after the image data.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG made by Qt's writer at quality 70, baseline or progressive; if the writer fails, out
// stays empty and an empty seed is written.
QByteArray jpegOf(const QImage& img, bool progressive)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(70);
    writer.setProgressiveScanWrite(progressive);
    writer.write(img);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Exactly one argument, the output folder, is required; any other count exits with 2 and
    // writes nothing.
    if (argc != 2)
        return 2;
    QDir root(QString::fromLocal8Bit(argv[1]));
    // One counter for every target, so seed names are unique over the whole run, and a copy sent
    // to quick gets the next number rather than its original's.
    int n = 0;
    auto pngOf = [](const QImage& img) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return out;
    };
    // Creates DIR/target when needed; a file that cannot be opened is skipped without notice.
    auto seedOne = [&](const char* target, const QByteArray& bytes) {
        root.mkpath(QString::fromLatin1(target));
        QFile f(root.filePath(QStringLiteral("%1/seed%2").arg(QLatin1String(target)).arg(n++)));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    // The Qt-free thumbnail front end reads icons, cursors, libraries and BMP files too.
    auto seed = [&](const char* target, const QByteArray& bytes) {
        seedOne(target, bytes);
        // Each seed for dib, ico, ani or exe is also written to quick, since that target reads
        // those kinds too.
        for (const char* alsoQuick : {"dib", "ico", "ani", "exe"})
            if (qstrcmp(target, alsoQuick) == 0)
                seedOne("quick", bytes);
    };
    const QImage img = patternImage(13, 7);
    // One BMP per bit depth. For depth 1 the pattern is first reduced to monochrome and then
    // widened back to ARGB32, so makeBmp receives an image with only two colours.
    for (int depth : {1, 4, 8, 16, 24, 32})
        seed("dib", makeBmp(depth == 1 ? QImage(img).convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_ARGB32) : img, depth));
    seed("dib", makeBmp(img, 8, DibForm::Rle));
    seed("dib", makeBmp(img, 4, DibForm::Rle));
    seed("dib", makeBmp(img, 24, DibForm::Core));
    seed("dib", makeBmp(img, 24, DibForm::TopDown));
    seed("dib", makeBmp(img, 16, DibForm::Bitfields565));
    const QImage icon = patternImage(16, 16);
    QByteArray ico = makeIco({icoImage(icon, 8), icoImage(icon, 32), pngImage(icon)});
    seed("ico", ico);
    seed("ico", makeIco({icoImage(icon, 4)}, true));
    QByteArray frame = makeIco({icoImage(icon, 24)}, true);
    seed("ani", makeAni({frame, frame}, {0, 1, 0}, {5, 5, 5}));
    seed("ani", makeAni({frame}));
    IconGroups groups{{icoImage(icon, 8), icoImage(icon, 32)}, {icoImage(icon, 4)}};
    seed("exe", makePe(groups, false));
    seed("exe", makePe(groups, true));
    seed("exe", makeNe(groups));
    seed("metafile", makePlaceableWmf(100, 50, 1000, qRgb(1, 2, 3)));
    seed("metafile", makePlainWmf(60, 30, qRgb(1, 2, 3)));
    seed("metafile", makeEmf(2540, 1270, qRgb(1, 2, 3)));
    seed("metafile", makeBusyWmf(20));
    seed("svg", makeSvg("0 0 96 48", "<rect x='0' y='0' width='48' height='48' fill='red'/>"
                                     "<circle cx='70' cy='24' r='20' stroke='blue' fill='none'/>"
                                     "<text x='4' y='40' font-size='12'>Fern</text>"));
    seed("svg", makeSvg("0 0 10 10", "<defs><linearGradient id='g'><stop offset='0' stop-color='#00f'/>"
                                     "<stop offset='1' stop-color='#0f0'/></linearGradient></defs>"
                                     "<g transform='rotate(10)'><path d='M0 0 L10 10 Q5 0 0 10 Z' fill='url(#g)'/></g>"
                                     "<use xlink:href='#g'/><image width='2' height='2' xlink:href='data:image/png;base64,"
                                     + QString::fromLatin1(pngOf(solidImage(2, 2, qRgb(1, 2, 3))).toBase64()) + "'/>"));
    for (const char* format : {"png", "webp", "tiff"})
        seed("reduced", encodeWithQt(img, format, 80));
    // Larger than the sizes the fuzz target asks for, so that each is reduced while it is read.
    const QImage photo = patternImage(70, 45);
    // Converting to Indexed8 gives a paletted PNG; the same palette is reused below with one entry
    // changed.
    QImage paletted = photo.convertToFormat(QImage::Format_Indexed8);
    seed("reduced", encodeWithQt(paletted, "png"));
    QVector<QRgb> clearFirst = paletted.colorTable();
    // Making palette entry 0 fully transparent forces the PNG writer to store that alpha, hence
    // the tRNS chunk in the second paletted seed.
    clearFirst[0] = qRgba(0, 0, 0, 0);
    paletted.setColorTable(clearFirst);
    seed("reduced", encodeWithQt(paletted, "png"));  // with a tRNS chunk
    seed("reduced", encodeWithQt(photo.convertToFormat(QImage::Format_Grayscale8), "png"));
    seed("reduced", encodeWithQt(photo.convertToFormat(QImage::Format_RGBA64), "png"));
    // The two Adam7 seeds, one in each form, since Qt writes no interlaced PNG.
    seed("reduced", interlacedPng(photo, false));
    seed("reduced", interlacedPng(photo, true));
    seed("reduced", encodeWithQt(photo, "webp", 60));
    seed("reduced", losslessWebp(photo));
    seed("reduced", animatedWebp({photo, patternImage(70, 45).mirrored()}, true));
    seed("reduced", tiffOf(photo, false, QImage(), false));
    seed("reduced", tiffOf(photo, true, QImage(), false));
    // JPEGs go to quick only: baseline, progressive and greyscale, each at the photo's 70 x 45
    // size.
    seed("quick", jpegOf(photo, false));
    seed("quick", jpegOf(photo, true));
    seed("quick", jpegOf(photo.convertToFormat(QImage::Format_Grayscale8), false));
    seed("quick", makeBmp(photo, 24));
    seed("quick", makeBmp(photo.convertToFormat(QImage::Format_Indexed8).convertToFormat(QImage::Format_ARGB32), 8, DibForm::Rle));
    seed("rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                "\\f0\\fs24 Plain \\b bold\\b0  \\cf1 red\\cf0 \\u8364? \\'e9\\par"
                "\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row}");
    // The picture data drops the first 22 bytes, the size of a placeable metafile header, so the
    // hex holds the metafile records alone, next to a hex-coded 24-bit DIB in a second picture
    // group.
    seed("rtf", "{\\rtf1{\\pict\\wmetafile8\\picw100\\pich50 " + makePlaceableWmf(100, 50, 1000, qRgb(1, 2, 3)).mid(22).toHex() +
                "}\\par{\\pict\\dibitmap0 " + makeDib(patternImage(8, 8), 24).toHex() + "}}");
    return 0;
}
