// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconscli.h"

#include "apperror.h"
#include "atomicfile.h"
#include "drawingexport.h"
#include "entrylisting.h"
#include "iconexport.h"
#include "iconfile.h"
#include "iconsextract.h"
#include "mappedfile.h"
#include "nativenames.h"
#include "outputname.h"
#include "palette16.h"
#include "picture.h"
#include "pictureprobe.h"
#include "rasterpictures.h"
#include "picturewriters.h"
#include "pngwrite.h"
#include "rgbaqimage.h"
#include "surface.h"
#include "thumbnail.h"

#include <QBuffer>

#include <cstdlib>
#include <memory>
#include <QDir>
#include <QFileInfo>

namespace fern {

namespace {

// The longest side a rendering may ask for: 16384 x 16384 ARGB is 1 GB already.
constexpr int kMaxRenderSide = 16384;

const char* kUsage =
    "usage: fernscope-icons list [--entries] [--json] FILE...\n"
    "       fernscope-icons extract FILE|FOLDER... [-r] [--index N] [--size N] [--format ico|bmp|png] [-o DIR]\n"
    "                               [--force]\n"
    "       fernscope-icons probe [--decode] FILE...\n"
    "       fernscope-icons render INPUT OUTPUT.png|OUTPUT.svg [--size N]\n"
    "       fernscope-icons thumbnail INPUT OUTPUT SIZE\n";

// A name as the output lines show it: readable, and one line however it is spelt.
QString shown(const QString& name) { return QString::fromStdString(outputName(displayName(name).toStdString())); }

const char* kindName(PictureKind k)
{
    switch (k) {
    case PictureKind::Bitmap: return "bitmap";
    case PictureKind::Metafile: return "metafile";
    case PictureKind::Icon: return "icon";
    }
    return "?";
}

int list(QStringList files, QTextStream& out, QTextStream& err)
{
    bool entries = false, json = false;
    while (!files.isEmpty() && (files.first() == "--entries" || files.first() == "--json")) {
        (files.first() == "--json" ? json : entries) = true;
        files.removeFirst();
    }
    if (!files.isEmpty() && files.first() == QStringLiteral("--"))
        files.removeFirst();
    if (files.isEmpty()) {
        err << kUsage;
        return 2;
    }
    if (entries || json) {
        std::vector<std::string> names;
        for (const QString& f : files)
            names.push_back(nativeName(f).toStdString());
        std::string text, errors;
        const int status = listEntries(names, json, text, errors);
        out << QString::fromStdString(text);
        err << QString::fromStdString(errors);
        return status;
    }
    int status = 0;
    for (const QString& f : files) {
        try {
            MappedFile file(f);
            const std::string text = listingText(displayName(f).toStdString(), listIcons(file.bytes()));
            file.checkWhole();  // a listing read while the file shrank is not the file's
            out << QString::fromStdString(text);
        } catch (const AppError& e) {
            err << shown(f) << ": " << e.description() << '\n';
            status = 1;
        }
    }
    return status;
}

constexpr int kDecodeCheckSide = 1024;

QString pictureLine(const QString& f, const Picture& p)
{
    const QSize px(himetricToPixels(p.himetric().width(), 96.0), himetricToPixels(p.himetric().height(), 96.0));
    return shown(f) + QStringLiteral(": ") + QString::fromLatin1(kindName(p.kind())) + QStringLiteral(", ") +
           QString::number(p.himetric().width()) + QStringLiteral(" x ") + QString::number(p.himetric().height()) +
           QStringLiteral(" HIMETRIC, ") + QString::number(px.width()) + QStringLiteral(" x ") +
           QString::number(px.height()) + QStringLiteral(" pixels\n");
}

// The kind and size of a picture from its headers: bitmaps and icons decode no pixel, so a
// file whose pixel data is cut short still answers. Drawings are read as they are loaded,
// their size being in the records. Throws AppError as loading the picture does.
QString probedLine(const QString& f)
{
    const MappedFile file(f);
    const ByteView v = file.bytes();
    // Each answer is checked against the file having shrunk under the reads (see MappedBytes).
    auto probed = probePictureHeaders(v);
    file.checkWhole();
    if (probed)
        return QString::fromStdString(probeLine(displayName(f).toStdString(), *probed));
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
    if (const char* format = rasterFormatOf(v)) {
        auto size = qtBitmapSize(bytes, format);
        file.checkWhole();
        if (size)
            return QString::fromStdString(
                probeLine(displayName(f).toStdString(), ProbedPicture{ProbedKind::Bitmap, size->width(), size->height()}));
    }
    const Picture picture = decodePicture(bytes);
    file.checkWhole();
    return pictureLine(f, picture);
}

// Without --decode the headers answer; with it every picture's pixels are decoded, which tells
// whether they can be read. Bitmaps larger than a screen are decoded reduced, as the preview
// decodes them, which finds the same faults as a whole decode (all the compressed data is
// still decoded, and stored rows must all be there) without a few bytes that claim a huge
// picture making the check hold it whole.
int probe(QStringList files, QTextStream& out, QTextStream& err)
{
    const bool decode = !files.isEmpty() && files.first() == QStringLiteral("--decode");
    if (decode)
        files.removeFirst();
    if (!files.isEmpty() && files.first() == QStringLiteral("--"))
        files.removeFirst();
    if (files.isEmpty()) {
        err << kUsage;
        return 2;
    }
    int status = 0;
    for (const QString& f : files) {
        try {
            out << (decode ? pictureLine(f, loadPicture(f, QSize(kDecodeCheckSide, kDecodeCheckSide))) : probedLine(f));
        } catch (const AppError& e) {
            err << shown(f) << ": " << e.number() << ' ' << e.description() << '\n';
            status = 1;
        }
    }
    return status;
}

// The thumbnail as a PNG stream, by the same writer as the front end's: Qt's image writer
// would first load every image format plugin installed to ask each whether it writes PNG,
// which costs more than the thumbnail. Empty when it cannot be made.
QByteArray thumbnailPng(const QImage& image)
{
    const std::string png = encodePng(rgbaOf(image));
    return QByteArray(png.data(), qsizetype(png.size()));
}

// A PNG thumbnail for file managers (the freedesktop thumbnailer convention): written whole
// or not at all, so that a failure never leaves a broken thumbnail to be cached.
int thumbnail(QStringList args, QTextStream& err)
{
    if (!args.isEmpty() && args.first() == QStringLiteral("--"))
        args.removeFirst();
    bool ok = false;
    const int size = args.size() == 3 ? args[2].toInt(&ok) : 0;
    if (!ok || size < 1 || size > kMaxThumbnailSize || args[0].isEmpty() || args[1].isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString &input = args[0], &output = args[1];
    try {
        const QByteArray png = thumbnailPng(makeThumbnail(input, size));
        if (png.isEmpty())
            throw AppError(err::InvalidPicture);
        try {
            writeFileAtomically(output, png, LinkPolicy::Replace);
        } catch (const AppError& e) {
            err << shown(output) << ": " << e.description() << '\n';
            return 1;
        }
    } catch (const AppError& e) {
        err << shown(input) << ": " << e.description() << '\n';
        return 1;
    }
    return 0;
}

// A drawing as PNG or, for metafiles, as SVG; what the player left out is told on stderr, one
// line a kind, so that a user knows when the picture may be incomplete.
int render(QStringList args, QTextStream& err)
{
    int size = 0;
    QStringList files;
    bool options = true;
    for (int i = 0; i < args.size(); ++i) {
        if (options && args[i] == "--") {
            options = false;
        } else if (options && args[i] == "--size" && i + 1 < args.size()) {
            bool ok = false;
            size = args[++i].toInt(&ok);
            if (!ok || size < 1 || size > kMaxRenderSide) {
                err << kUsage;
                return 2;
            }
        } else if (options && args[i].startsWith(u'-') && args[i] != "-") {
            err << kUsage;
            return 2;
        } else {
            files << args[i];
        }
    }
    const QString suffix = files.size() == 2 ? QFileInfo(files[1]).suffix().toLower() : QString();
    if (files.size() != 2 || files[0].isEmpty() || (suffix != "png" && suffix != "svg")) {
        err << kUsage;
        return 2;
    }
    const QString &input = files[0], &output = files[1];
    QByteArray bytes;
    PlayReport report;
    try {
        const Picture picture = loadPicture(input);
        if (picture.kind() != PictureKind::Metafile) {
            err << shown(input) << ": not a WMF, EMF or SVG drawing\n";
            return 1;
        }
        const QSize pixels = drawingPixelSize(picture.himetric(), size);
        if (suffix == "svg") {
            if (!picture.metafile()) {
                err << shown(input) << ": already an SVG drawing\n";
                return 1;
            }
            bytes = metafileSvg(*picture.metafile(), pixels, &report);
        } else {
            const QImage image = drawingImage(picture, pixels, &report);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (image.isNull() || !image.save(&buffer, "PNG"))
                throw AppError(err::InvalidPicture);
        }
        if (bytes.isEmpty())
            throw AppError(err::InvalidPicture);
    } catch (const AppError& e) {
        err << shown(input) << ": " << e.description() << '\n';
        return 1;
    }
    for (const auto& [kind, count] : report.skipped)
        err << shown(input) << ": " << kind << " (" << count << ")\n";
    try {
        writeFileAtomically(output, bytes, LinkPolicy::Replace);
    } catch (const AppError& e) {
        err << shown(output) << ": " << e.description() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int runIconsCli(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runIconsCli(arguments, out, err, false);
}

int runIconsCli(const QStringList& arguments, QTextStream& out, QTextStream& err, bool errIsTerminal)
{
    if (arguments.isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == "list")
        return list(rest, out, err);
    if (command == "probe" && !rest.isEmpty())
        return probe(rest, out, err);
    if (command == "extract")
        return extractIcons(rest, ExtractOutput{out, err, errIsTerminal}, kUsage);
    if (command == "render")
        return render(rest, err);
    if (command == "thumbnail")
        return thumbnail(rest, err);
    err << kUsage;
    return 2;
}

}  // namespace fern
