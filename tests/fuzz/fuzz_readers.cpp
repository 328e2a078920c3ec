// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry points, one per reader, chosen at build time by FUZZ_READER. Each feeds the
// bytes to its reader and draws what it returns, so that decoding and playback are both
// exercised under AddressSanitizer.

#include "anireader.h"
#include "dib.h"
#include "exeresources.h"
#include "iconfile.h"
#include "icoreader.h"
#include "metafile.h"
#include "picture.h"
#include "reduceddecode.h"
#include "surface.h"
#include "iconhandles.h"
#if FUZZ_READER == 6
#include "svgpicture.h"
#elif FUZZ_READER == 7
#include "rtfreader.h"
#include <QTextDocument>
#elif FUZZ_READER == 8
#include "apperror.h"
#include "rasterpictures.h"
#include "thumbnail.h"
#elif FUZZ_READER == 9
#include "quickthumbnail.h"
#endif

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;

namespace {
// What a run finds (crash-, leak-, timeout- and oom- files) and the corpus it grows belong in
// the build folder, never in whatever folder the run was started from: unless the command
// line says otherwise, artifacts go to FUZZ_BUILD_DIR/artifacts/ and the corpus to
// FUZZ_BUILD_DIR/corpus/<reader>.
void placeOutputInTheBuildFolder(int* argc, char*** argv)
{
    static std::vector<std::string> added;
    static std::vector<char*> args;
    bool prefixGiven = false, inputGiven = false;
    for (int i = 1; i < *argc; ++i) {
        const std::string a = (*argv)[i];
        prefixGiven = prefixGiven || a.rfind("-artifact_prefix=", 0) == 0;
        inputGiven = inputGiven || (!a.empty() && a[0] != '-');
    }
    const std::string root = FUZZ_BUILD_DIR;
    if (!prefixGiven) {
        ::mkdir((root + "/artifacts").c_str(), 0755);
        added.push_back("-artifact_prefix=" + root + "/artifacts/");
    }
    if (!inputGiven) {
        ::mkdir((root + "/corpus").c_str(), 0755);
        ::mkdir((root + "/corpus/" FUZZ_READER_NAME).c_str(), 0755);
        added.push_back(root + "/corpus/" FUZZ_READER_NAME);
    }
    args.assign(*argv, *argv + *argc);
    for (std::string& a : added)
        args.push_back(a.data());
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}

#if FUZZ_READER == 8 || FUZZ_READER == 9
// The front ends read files, not bytes: each input is written to a file of this process's own
// in the build folder (several runs may share it), replaced for every input and removed at exit.
struct InputFile {
    std::string path;
    InputFile()
    {
        ::mkdir(FUZZ_BUILD_DIR "/scratch", 0755);
        path = std::string(FUZZ_BUILD_DIR "/scratch/input-") + std::to_string(::getpid());
    }
    ~InputFile() { ::unlink(path.c_str()); }
};

std::string inputFile(const uint8_t* data, size_t size)
{
    static const InputFile file;
    const std::string& path = file.path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    ::close(fd);
    return path;
}
#endif
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    placeOutputInTheBuildFolder(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);  // fonts for metafile text
    return 0;
}

#if FUZZ_READER == 1
// Whole decodes the fuzzer can hold, with AddressSanitizer's quarantine, under -rss_limit_mb=512.
constexpr int64_t kWholeDecodePixels = int64_t(16) * 1024 * 1024;
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteView v(data, size);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Surface surface(QSize(48, 48));
#if FUZZ_READER == 1  // DIB / BMP
    // Whole decodes are what the actual-size viewer does, up to the 64-megapixel limit: a
    // few bytes of run-length data may rightly ask for 256 MB there. The fuzzer takes them
    // whole only while they fit its memory limit; larger claims go through the reduced
    // decodes the preview and thumbnails use, which must stay small at any size.
    const auto info = peekDibHeader(v, false);
    const bool wholeFits = info && int64_t(info->width) * info->height <= kWholeDecodePixels;
    if (wholeFits) {
        if (auto dib = decodeDib(v, std::nullopt, size > 0 && (data[0] & 1)))
            surface.setImage(dib->image);
    }
    if (info) {
        // A part of whatever size the header claims, reduced as a metafile's bitmap is.
        decodeDibPart(v, std::nullopt, QRect(info->width / 3, info->height / 4, info->width - info->width / 3,
                                             info->height - info->height / 4),
                      QSize(std::min(info->width - info->width / 3, 7), std::min(info->height - info->height / 4, 5)));
        decodeDibBoxReduced(v, std::nullopt, std::max(1, std::min(info->width, info->height) / 7));
    }
    try {
        decodePicture(bytes, QSize(40, 40)).render(QSize(32, 32), 0);
        if (wholeFits)
            decodePicture(bytes).render(QSize(32, 32), 0);
    } catch (...) {
    }
#elif FUZZ_READER == 2  // ICO / CUR
    if (auto icon = readIcoFile(v))
        drawIconImage(surface, *icon, 0, 0, 48, 48, DI_NORMAL);
#elif FUZZ_READER == 3  // ANI
    if (auto ani = readAniFile(v)) {
        for (int step = 0; step <= ani->stepCount(); ++step)
            if (const IconImage* f = ani->frameForStep(step))
                drawIconImage(surface, *f, 0, 0, 48, 48, DI_NORMAL);
    }
#elif FUZZ_READER == 4  // PE / NE resources
    int count = iconCountOf(v);
    for (int i = 0; i < std::min(count, 8); ++i)
        if (auto icon = iconOf(v, i))
            drawIconImage(surface, icon->first(), 0, 0, 48, 48, DI_NORMAL);
    listIcons(v);
#elif FUZZ_READER == 5  // WMF / EMF
    if (auto meta = Metafile::parse(bytes)) {
        QImage out(64, 64, QImage::Format_RGB32);
        QPainter p(&out);
        meta->play(p, QRectF(0, 0, 64, 64));
    }
#elif FUZZ_READER == 6  // SVG, checked and played
    if (auto svg = SvgDrawing::parse(bytes)) {
        QImage out(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&out);
        svg->play(p, QRectF(0, 0, 64, 64));
    }
#elif FUZZ_READER == 7  // RTF, read whole and laid out as the text preview shows it
    if (looksLikeRtf(bytes)) {
        QTextDocument doc;
        readRtf(bytes, &doc);
        doc.setTextWidth(200);
        QImage out(200, 100, QImage::Format_RGB32);
        QPainter p(&out);
        doc.drawContents(&p, QRectF(0, 0, 200, 100));
    }
#elif FUZZ_READER == 8  // PNG, WebP and TIFF decoded reduced, from memory and through a reader
    const RowReader reader = [v](uint64_t offset, size_t length, unsigned char* into) {
        if (offset > v.size() || length > v.size() - offset)
            return false;
        std::copy_n(v.data() + offset, length, into);
        return true;
    };
    for (const ReducedDecoder decode : {decodePngReduced, decodeWebpReduced, decodeTiffReduced}) {
        decode(v, QSize(40, 40), nullptr);
        decode(v, QSize(7, 300), &reader);
    }
    // And as the thumbnailer and the preview take such a file, from the file, at small sizes.
    // Other kinds are left to their own targets: here they would be decoded whole.
    if (decodesReduced(v)) {
        const QString path = QString::fromStdString(inputFile(data, size));
        try {
            makeThumbnail(path, 32);
        } catch (const AppError&) {
        }
        try {
            loadPicture(path, QSize(48, 36)).render(QSize(16, 16), 0);
        } catch (const AppError&) {
        }
    }
#elif FUZZ_READER == 9  // the Qt-free thumbnail front end: icons, cursors, libraries, BMP, JPEG
    const std::string path = inputFile(data, size);
    quickThumbnail(path, 32);
    quickThumbnail(path, 5);
#endif
    return 0;
}
