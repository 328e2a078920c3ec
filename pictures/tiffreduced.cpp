// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF read by libtiff a band of rows at a time (a strip's or a row of tiles' worth) into the
// box reducer. A file that holds reduced-resolution copies of its picture (further images
// marked as reduced, in its chain or as sub-images of the first) is read from the smallest copy
// that still covers the size asked for.

#include "boxreduce.h"
#include "reduceddecode.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace fern {

namespace {

// A band never holds more rows than this many bytes' worth, whatever the strips say: a file
// stored as one strip is read a part at a time.
constexpr int64_t kMaxBandBytes = int64_t(16) * 1024 * 1024;
// libtiff decodes a compressed strip or tile whole, from its start, for every band that needs
// rows of it, into a buffer of its full size: a few bytes claiming one strip of 8192 x 8192
// pixels took 14 s and 230 MB. Strips and tiles beyond this are refused. (An uncompressed
// single strip is cut into small ones by libtiff itself.)
constexpr int64_t kMaxUnitBytes = int64_t(64) * 1024 * 1024;

// libtiff reads from the file's bytes in memory through these.
struct Source {
    ByteView bytes;
    const RowReader* reader;  // reads the bytes from the file itself, when given
    toff_t at = 0;
};

tsize_t readSource(thandle_t h, tdata_t buf, tsize_t size)
{
    auto* s = static_cast<Source*>(h);
    if (size <= 0 || s->at >= s->bytes.size())
        return 0;
    const size_t n = std::min<size_t>(size_t(size), s->bytes.size() - size_t(s->at));
    if (s->reader) {
        if (!(*s->reader)(s->at, n, static_cast<unsigned char*>(buf)))
            return -1;
    } else {
        std::memcpy(buf, s->bytes.data() + s->at, n);
    }
    s->at += n;
    return tsize_t(n);
}
tsize_t writeSource(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t seekSource(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<Source*>(h);
    const int64_t base = whence == SEEK_CUR ? int64_t(s->at) : whence == SEEK_END ? int64_t(s->bytes.size()) : 0;
    const int64_t to = base + int64_t(off);
    if (to < 0)
        return toff_t(-1);
    s->at = toff_t(to);
    return s->at;
}
int closeSource(thandle_t) { return 0; }
toff_t sizeSource(thandle_t h) { return static_cast<Source*>(h)->bytes.size(); }
int mapSource(thandle_t h, tdata_t* base, toff_t* size)
{
    auto* s = static_cast<Source*>(h);
    if (s->reader)
        return 0;
    *base = const_cast<unsigned char*>(s->bytes.data());
    *size = s->bytes.size();
    return 1;
}
void unmapSource(thandle_t, tdata_t, toff_t) {}

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Where an image of the file is: its place in the chain of directories, or the offset of a
// sub-image.
struct Directory {
    tdir_t index = 0;
    toff_t subOffset = 0;  // 0: the chain's own directory
    QSize size;
};

QSize sizeOf(TIFF* t)
{
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    return imageSizeAllowed(w, h) ? QSize(int(w), int(h)) : QSize();
}

bool isReduced(TIFF* t)
{
    uint32_t type = 0;
    return TIFFGetField(t, TIFFTAG_SUBFILETYPE, &type) && (type & FILETYPE_REDUCEDIMAGE);
}

// The reduced copies of the first image: the chain's further directories marked reduced, and
// the first directory's sub-images marked so. Damaged directories end the search, not the read.
std::vector<Directory> reducedCopies(TIFF* t, QSize full)
{
    std::vector<Directory> found;
    std::vector<toff_t> subs;
    uint16_t count = 0;
    void* offsets = nullptr;
    if (TIFFGetField(t, TIFFTAG_SUBIFD, &count, &offsets) && offsets)
        for (uint16_t i = 0; i < std::min<uint16_t>(count, 64); ++i)
            subs.push_back(static_cast<const uint64_t*>(offsets)[i]);
    for (tdir_t index = 1; index < 64 && TIFFReadDirectory(t); ++index)
        if (isReduced(t))
            if (const QSize size = sizeOf(t); size.isValid() && size.width() <= full.width())
                found.push_back({index, 0, size});
    for (const toff_t offset : subs)
        if (TIFFSetDirectory(t, 0) && TIFFSetSubDirectory(t, offset) && isReduced(t))
            if (const QSize size = sizeOf(t); size.isValid() && size.width() <= full.width())
                found.push_back({0, offset, size});
    return found;
}

bool select(TIFF* t, const Directory& d)
{
    if (!TIFFSetDirectory(t, d.index))
        return false;
    return d.subOffset == 0 || TIFFSetSubDirectory(t, d.subOffset);
}

// The current directory's picture reduced by factor, read a band at a time through libtiff's
// RGBA interface, which knows every photometric and depth. Its pixels come premultiplied
// when the file has alpha; the reducer wants them straight.
std::optional<QImage> reducedPicture(TIFF* t, int factor)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(t, message))
        return std::nullopt;
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, t, 0, message))
        return std::nullopt;
    std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&img, TIFFRGBAImageEnd);
    // The pixels as stored, top row first: asking for the file's own orientation keeps
    // libtiff from turning them, which the caller does for every format alike.
    img.req_orientation = img.orientation;
    const int width = int(img.width), height = int(img.height);
    if (!imageSizeAllowed(width, height))
        return std::nullopt;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    const uint64_t unitBytes = TIFFIsTiled(t) ? TIFFTileSize64(t) : TIFFStripSize64(t);
    if (compression != COMPRESSION_NONE && (unitBytes == 0 || unitBytes > uint64_t(kMaxUnitBytes)))
        return std::nullopt;
    uint32_t unit = 0;
    if (TIFFIsTiled(t))
        TIFFGetField(t, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &unit);
    const int64_t most = std::max<int64_t>(1, kMaxBandBytes / (int64_t(width) * 4));
    const int band = int(std::clamp<int64_t>(unit, 1, std::min<int64_t>(most, height)));
    BoxReducer reducer(width, height, factor);
    std::vector<uint32_t> raster;
    std::vector<QRgb> line(static_cast<size_t>(width));
    if (reducer.image().isNull())
        return std::nullopt;
    raster.resize(size_t(width) * size_t(band));
    const int bands = (height + band - 1) / band;
    for (int b = 0; b < bands; ++b) {
        const int first = b * band;
        const int rows = std::min(band, height - first);
        img.row_offset = first;
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), uint32_t(width), uint32_t(rows)))
            return std::nullopt;
        for (int r = 0; r < rows; ++r) {
            const uint32_t* src = &raster[size_t(r) * size_t(width)];
            for (int x = 0; x < width; ++x) {
                const uint32_t p = src[x];
                line[size_t(x)] = qUnpremultiply(qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p))));
            }
            reducer.addRow(line.data());
        }
    }
    return reducer.image();
}

}  // namespace

std::optional<ReducedPicture> decodeTiffReduced(ByteView file, QSize atLeast, const RowReader* reader)
{
    // libtiff's remarks go to standard error, which carries this program's own reports.
    static const bool quiet = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)quiet;
    Source source{file, reader};
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpen("picture", reader ? "rm" : "r", &source, readSource, writeSource, seekSource,
                                                         closeSource, sizeSource, mapSource, unmapSource));
    if (!tiff)
        return std::nullopt;
    TIFF* t = tiff.get();
    const QSize full = sizeOf(t);
    if (!full.isValid())
        return std::nullopt;
    const QSize needed = full.scaled(atLeast.expandedTo(QSize(1, 1)), Qt::KeepAspectRatioByExpanding).boundedTo(full);
    Directory chosen{0, 0, full};
    for (const Directory& d : reducedCopies(t, full))
        if (d.size.width() >= needed.width() && d.size.height() >= needed.height() &&
            int64_t(d.size.width()) * d.size.height() < int64_t(chosen.size.width()) * chosen.size.height())
            chosen = d;
    if (!select(t, chosen))
        return std::nullopt;
    auto image = reducedPicture(t, reductionFactor(chosen.size, needed));
    if (!image)
        return std::nullopt;
    return ReducedPicture{std::move(*image), full};
}

}  // namespace fern
