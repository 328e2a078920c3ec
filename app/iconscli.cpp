#include "iconscli.h"

#include "apperror.h"
#include "atomicfile.h"
#include "iconexport.h"
#include "iconfile.h"
#include "mappedfile.h"
#include "nativenames.h"
#include "outputname.h"
#include "palette16.h"
#include "picture.h"
#include "pictureprobe.h"
#include "rasterpictures.h"
#include "picturewriters.h"
#include "surface.h"
#include "thumbnail.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace fern {

namespace {

const char* kUsage =
    "usage: fernscope-icons list FILE...\n"
    "       fernscope-icons extract FILE [--index N] [--format ico|bmp|png] [-o DIR]\n"
    "       fernscope-icons probe [--decode] FILE...\n"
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

int list(const QStringList& files, QTextStream& out, QTextStream& err)
{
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

QByteArray extractedBytes(const IconImage& img, const QString& format)
{
    if (format == "ico")
        return encodeIco(img);
    if (format == "bmp") {
        // As the main window extracts with no settings: 32-pixel renderings over
        // mask colour 13, in a bitmap twice their size.
        Surface s(QSize(64, 64), palette16(13).rgb() & 0xFFFFFF);
        drawExtractionRenderings(s, img, 32);
        return encodeBmp24(s.image());
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    iconAsArgb(img).save(&buffer, "PNG");
    return png;
}

int extract(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString file, format = QStringLiteral("ico"), dir = QStringLiteral(".");
    int index = -1;
    bool options = true;  // until "--": what follows is a file name, whatever it starts with
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (!options) {
            if (!file.isEmpty()) {
                err << kUsage;
                return 2;
            }
            file = a;
            continue;
        }
        if ((a == "--index" || a == "--format" || a == "-o") && i + 1 >= args.size()) {
            err << kUsage;
            return 2;
        }
        if (a == "--index") {
            bool ok = false;
            index = args[++i].toInt(&ok);
            if (!ok || index < 0) {
                err << kUsage;
                return 2;
            }
        } else if (a == "--format") {
            format = args[++i].toLower();
            if (format != "ico" && format != "bmp" && format != "png") {
                err << kUsage;
                return 2;
            }
        } else if (a == "-o") {
            dir = args[++i];
        } else if (file.isEmpty() && !a.startsWith(u'-')) {
            file = a;
        } else {
            err << kUsage;
            return 2;
        }
    }
    if (file.isEmpty()) {
        err << kUsage;
        return 2;
    }
    try {
        const IconFile icons(file);  // read once for every icon taken from it
        const int count = icons.count();
        if (count == 0 || index >= count) {
            err << shown(file) << ": " << (count == 0 ? "no icons" : "no such icon") << '\n';
            return 1;
        }
        int first = index < 0 ? 0 : index, last = index < 0 ? count - 1 : index;
        int status = 0;
        const QString base = QFileInfo(file).completeBaseName();
        // Each file is written whole or not at all; the batch makes them all durable in one
        // step before the command reports them, rather than flushing the disk once per file.
        // A link planted in the folder under an output's name is replaced, never written through.
        AtomicFileBatch batch(LinkPolicy::Replace);
        QStringList written;
        for (int i = first; i <= last; ++i) {
            auto icon = icons.icon(i);
            if (!icon) {
                err << shown(file) << ": icon " << i << " cannot be read\n";
                status = 1;
                continue;
            }
            const IconImage& img = icon->first();
            // Joined, never through arg(): a name holding "%1" would be rewritten.
            const QString target = QDir(dir).filePath(base + u'-' + QString::number(i) + u'.' + format);
            try {
                batch.add(target, extractedBytes(img, format));
                written << target;
            } catch (const AppError& e) {
                // The write failed, not the read: name the file that could not be written.
                err << shown(target) << ": " << e.description() << '\n';
                status = 1;
            }
        }
        for (const AtomicFileBatch::Failure& f : batch.commit()) {
            err << shown(f.path) << ": " << f.error.description() << '\n';
            written.removeOne(f.path);
            status = 1;
        }
        for (const QString& target : written)
            out << shown(target) << '\n';
        return status;
    } catch (const AppError& e) {
        err << shown(file) << ": " << e.description() << '\n';
        return 1;
    }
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
        const QImage image = makeThumbnail(input, size);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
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

}  // namespace

int runIconsCli(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == "list" && !rest.isEmpty() && rest != QStringList{QStringLiteral("--")})
        return list(rest.first() == QStringLiteral("--") ? rest.mid(1) : rest, out, err);
    if (command == "probe" && !rest.isEmpty())
        return probe(rest, out, err);
    if (command == "extract")
        return extract(rest, out, err);
    if (command == "thumbnail")
        return thumbnail(rest, err);
    err << kUsage;
    return 2;
}

}  // namespace fern
