// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconsextract.h"

#include "apperror.h"
#include "atomicfile.h"
#include "iconexport.h"
#include "iconfile.h"
#include "icongroup.h"
#include "icoreader.h"
#include "mappedfile.h"
#include "nativenames.h"
#include "outputname.h"
#include "palette16.h"
#include "picturewriters.h"
#include "surface.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

QString shown(const QString& name) { return QString::fromStdString(outputName(displayName(name).toStdString())); }

struct Options {
    QStringList sources;
    QString format = QStringLiteral("ico");
    QString dir = QStringLiteral(".");
    int index = -1;
    int size = 0;  // 0: no entry asked for by size
    bool recurse = false, force = false;
};

// nullopt after a usage error.
std::optional<Options> parse(const QStringList& args)
{
    Options o;
    bool options = true;  // until "--": what follows is a file name, whatever it starts with
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (!options || !a.startsWith(u'-') || a == "-") {
            o.sources << a;
            continue;
        }
        const bool valued = a == "--index" || a == "--format" || a == "-o" || a == "--size";
        if (valued && i + 1 >= args.size())
            return std::nullopt;
        bool ok = true;
        if (a == "--index") {
            o.index = args[++i].toInt(&ok);
            ok = ok && o.index >= 0;
        } else if (a == "--size") {
            o.size = args[++i].toInt(&ok);
            ok = ok && o.size >= 1 && o.size <= 1024;
        } else if (a == "--format") {
            o.format = args[++i].toLower();
            ok = o.format == "ico" || o.format == "bmp" || o.format == "png";
        } else if (a == "-o") {
            o.dir = args[++i];
            ok = !o.dir.isEmpty();
        } else if (a == "-r" || a == "--recursive") {
            o.recurse = true;
        } else if (a == "--force") {
            o.force = true;
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    if (o.sources.isEmpty())
        return std::nullopt;
    return o;
}

// A file to extract from, and where below the output folder its icons go: the folders it was
// found in below a folder named on the command line. Every part is a name read from a folder
// (never "." or ".."), so none can lead out of the output folder.
struct Source {
    QString path;
    QStringList folders;
    bool named = false;  // named on the command line, not found in a folder
};

bool isFolder(const QString& path)
{
    struct stat st;
    return ::stat(nativeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a folder in byte order, so that runs and their names are the same each time.
// Links to folders are not descended into: a loop of them would never end.
void walk(const QString& folder, const QStringList& below, bool recurse, std::vector<Source>& out, QStringList& errors)
{
    DIR* d = ::opendir(nativeName(folder).constData());
    if (!d) {
        errors << shown(folder) + ": " + errorFromErrno(errno).description();
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QByteArray& name : names) {
        const QString path = prefix + fromNativeName(name);
        struct stat st;
        if (::lstat(nativeName(path).constData(), &st) != 0)
            continue;  // gone since it was listed
        if (S_ISDIR(st.st_mode)) {
            if (recurse)
                walk(path, below + QStringList{fromNativeName(name)}, recurse, out, errors);
            continue;
        }
        // A link to a file is read like the file; devices, pipes and sockets are no icon files.
        if (S_ISLNK(st.st_mode) && (::stat(nativeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)))
            continue;
        if (S_ISREG(st.st_mode))
            out.push_back({path, below, false});
    }
}

// A folder below the output folder, made where missing. Each part is opened without following
// a link, so that a link planted in the output folder under a part's name cannot carry the
// files elsewhere; the files are then written through the folder held open, not its name.
class OutputFolder {
public:
    OutputFolder(const QString& top, const QStringList& parts)
    {
        logical_ = top;
        if (parts.isEmpty()) {
            physical_ = top;
            return;
        }
        fd_ = ::open(nativeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            throw errorFromErrno(errno);
        for (const QString& part : parts) {
            logical_ = QDir(logical_).filePath(part);
            const QByteArray name = nativeName(part);
            if (::mkdirat(fd_, name.constData(), 0777) != 0 && errno != EEXIST)
                fail(errno);
            const int next = ::openat(fd_, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0)
                fail(errno == ELOOP ? ENOTDIR : errno);
            ::close(fd_);
            fd_ = next;
        }
        physical_ = QStringLiteral("/proc/self/fd/") + QString::number(fd_);
    }
    ~OutputFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    QString logical(const QString& name) const { return QDir(logical_).filePath(name); }
    QString physical(const QString& name) const { return physical_ + u'/' + name; }
    QString logicalOf(const QString& physicalPath) const
    {
        return physicalPath.startsWith(physical_ + u'/') ? logical(physicalPath.mid(physical_.size() + 1))
                                                          : physicalPath;
    }
    QString path() const { return logical_; }

private:
    [[noreturn]] void fail(int e)
    {
        ::close(fd_);
        fd_ = -1;
        throw errorFromErrno(e);
    }
    int fd_ = -1;
    QString logical_, physical_;
};

QByteArray pngOf(const IconImage& img)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    iconAsArgb(img).save(&buffer, "PNG");
    return png;
}

// As the main window extracts with no settings: renderings of s pixels over mask colour 13,
// in a bitmap twice their size (the one rendering alone from 64 pixels up).
QByteArray bmpOf(const IconImage& img, int s)
{
    const int side = s >= 64 ? s : 2 * s;
    Surface surface(QSize(side, side), palette16(13).rgb() & 0xFFFFFF);
    drawExtractionRenderings(surface, img, s);
    return encodeBmp24(surface.image());
}

QString sizeText(const IconGroupEntry& e)
{
    return e.imageWidth == e.imageHeight ? QString::number(e.imageWidth)
                                         : QString::number(e.imageWidth) + u'x' + QString::number(e.imageHeight);
}

struct Written {
    int files = 0;
    bool failed = false;
};

class Extraction {
public:
    Extraction(const Options& o, const ExtractOutput& io) : o_(o), io_(io) {}

    // Extracts one file's icons into folder under the name base. batch: one line for the
    // file instead of one per file written.
    Written run(const Source& source, const QString& base, bool batch)
    {
        Written result;
        const QString& file = source.path;
        try {
            const MappedFile mapped(file);
            const IconGroupReader groups(mapped.bytes());
            // The image the main window shows, for the bitmap it writes; read only for that.
            std::optional<IconFile> icons;
            if (o_.format == "bmp" && o_.size == 0)
                icons.emplace(mapped.bytes());
            const int count = groups.count();
            mapped.checkWhole();
            if (count == 0 || o_.index >= count) {
                // In a folder a file without icons is simply not an icon file; one made to
                // hold icons that holds none readable is damaged.
                if (source.named || groups.isIconFile()) {
                    error(shown(file) + ": " +
                          (count > 0 ? QStringLiteral("no such icon")
                           : groups.isIconFile() ? AppError(err::InvalidPicture).description()
                                                  : QStringLiteral("no icons")));
                    result.failed = true;
                }
                return result;
            }
            const OutputFolder folder(o_.dir, source.folders);
            AtomicFileBatch writes(LinkPolicy::Replace, o_.force ? ExistingFile::Replace : ExistingFile::Keep);
            QStringList written;
            const int first = o_.index < 0 ? 0 : o_.index, last = o_.index < 0 ? count - 1 : o_.index;
            for (int i = first; i <= last; ++i) {
                QString name;
                QByteArray bytes;
                partial_ = false;
                if (!iconBytes(groups, icons ? &*icons : nullptr, i, base, file, name, bytes)) {
                    result.failed = true;
                    continue;
                }
                // The readable entries of a group with damaged ones are still written.
                if (partial_)
                    result.failed = true;
                mapped.checkWhole();
                try {
                    writes.add(folder.physical(name), bytes);
                    written << folder.physical(name);
                } catch (const AppError& e) {
                    // The write failed, not the read: name the file that could not be written.
                    error(shown(folder.logical(name)) + ": " + e.description());
                    result.failed = true;
                }
            }
            for (const AtomicFileBatch::Failure& f : writes.commit()) {
                error(shown(folder.logicalOf(f.path)) + ": " + f.error.description());
                written.removeOne(f.path);
                result.failed = true;
            }
            result.files = int(written.size());
            if (batch) {
                if (result.files > 0)
                    io_.out << shown(file) << ": " << result.files << (result.files == 1 ? " icon" : " icons") << '\n';
            } else {
                for (const QString& target : written)
                    io_.out << shown(folder.logicalOf(target)) << '\n';
            }
        } catch (const AppError& e) {
            error(shown(file) + ": " + e.description());
            result.failed = true;
        }
        return result;
    }

    void error(const QString& line)
    {
        clearProgress();
        io_.err << line << '\n';
        io_.err.flush();
    }
    void progress(int done, int total, const QString& file)
    {
        if (!io_.terminal)
            return;
        io_.err << "\r\x1b[K[" << done << '/' << total << "] " << shown(file);
        io_.err.flush();
        progressShown_ = true;
    }
    void clearProgress()
    {
        if (!progressShown_)
            return;
        io_.err << "\r\x1b[K";
        io_.err.flush();
        progressShown_ = false;
    }

private:
    // The file name and bytes of icon i; false (reported) when it cannot be read.
    bool iconBytes(const IconGroupReader& groups, const IconFile* icons, int i, const QString& base,
                   const QString& file, QString& name, QByteArray& bytes)
    {
        const QString stem = base + u'-' + QString::number(i);
        if (icons) {
            // The image the main window shows and extracts, as it always was.
            auto icon = icons->icon(i);
            if (!icon) {
                error(shown(file) + ": icon " + QString::number(i) + " cannot be read");
                return false;
            }
            name = stem + ".bmp";
            bytes = bmpOf(icon->first(), 32);
            return true;
        }
        const auto group = groups.group(i);
        if (!group) {
            error(shown(file) + ": icon " + QString::number(i) + " cannot be read");
            return false;
        }
        if (group->missing > 0) {
            error(shown(file) + ": icon " + QString::number(i) + ": " + QString::number(group->missing) +
                  (group->missing == 1 ? " entry" : " entries") + " cannot be read");
            partial_ = true;
        }
        const std::vector<IconGroupEntry>& entries = group->entries;
        if (o_.format == "ico" && o_.size == 0) {
            name = stem + ".ico";
            const std::string ico = icoFileOf(entries);
            bytes = QByteArray(ico.data(), qsizetype(ico.size()));
            return true;
        }
        const int pick = o_.size > 0 ? entryForSize(entries, o_.size) : largestEntry(entries);
        const IconGroupEntry& entry = entries[size_t(pick)];
        name = stem + u'-' + sizeText(entry) + u'.' + o_.format;
        if (o_.format == "ico") {
            const std::string ico = icoFileOf({entry});
            bytes = QByteArray(ico.data(), qsizetype(ico.size()));
            return true;
        }
        if (o_.format == "png" && entry.png) {
            // Already a PNG with its alpha: written as it is stored.
            bytes = QByteArray(reinterpret_cast<const char*>(entry.image.data()), qsizetype(entry.image.size()));
            return true;
        }
        const auto image = decodeIconImage(entry.image);
        if (!image) {
            error(shown(file) + ": icon " + QString::number(i) + ": the " + sizeText(entry) +
                  " pixel entry cannot be decoded");
            return false;
        }
        bytes = o_.format == "png" ? pngOf(*image) : bmpOf(*image, std::min(entry.side(), 256));
        return true;
    }

    const Options& o_;
    const ExtractOutput& io_;
    bool progressShown_ = false;
    bool partial_ = false;  // the icon just read had entries that could not be read
};

}  // namespace

int extractIcons(const QStringList& args, const ExtractOutput& io, const char* usage)
{
    const auto parsed = parse(args);
    if (!parsed) {
        io.err << usage;
        return 2;
    }
    const Options& o = *parsed;
    std::vector<Source> sources;
    QStringList walkErrors;
    bool folders = false;
    for (const QString& s : o.sources) {
        if (isFolder(s)) {
            folders = true;
            walk(s, {}, o.recurse, sources, walkErrors);
        } else {
            sources.push_back({s, {}, true});
        }
    }
    const bool batch = folders || o.sources.size() > 1;
    Extraction extraction(o, io);
    // The output folder is made when missing (not its parents); when it cannot be, a single
    // file's writes say why, a batch says it once.
    const bool made = ::mkdir(nativeName(o.dir).constData(), 0777) == 0 || errno == EEXIST;
    const int madeError = errno;
    for (const QString& e : walkErrors)
        extraction.error(e);
    if (!batch) {
        const Written w = extraction.run(sources.front(), QFileInfo(sources.front().path).completeBaseName(), false);
        return w.failed ? 1 : 0;
    }
    if (!made) {
        extraction.error(shown(o.dir) + ": " + errorFromErrno(madeError).description());
        return 1;
    }
    // Each file's icons are named after it; a second file that would take the same names
    // (x.dll beside x.exe, or two x.dll named from different folders) is named in full.
    std::set<QString> taken;
    int withIcons = 0, written = 0, failed = int(walkErrors.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        extraction.progress(int(i) + 1, int(sources.size()), s.path);
        const QString where = s.folders.join(u'/') + u'/';
        QString base = QFileInfo(s.path).completeBaseName();
        if (!taken.insert(where + base).second) {
            base = QFileInfo(s.path).fileName();
            for (int n = 2; !taken.insert(where + base).second; ++n)
                base = QFileInfo(s.path).fileName() + u'~' + QString::number(n);
        }
        const Written w = extraction.run(s, base, true);
        if (w.files > 0)
            ++withIcons;
        written += w.files;
        if (w.failed)
            ++failed;
    }
    extraction.clearProgress();
    io.out << sources.size() << (sources.size() == 1 ? " file read, " : " files read, ") << withIcons
           << " with icons, " << written << (written == 1 ? " icon written, " : " icons written, ") << failed
           << " with errors\n";
    return failed > 0 ? 1 : 0;
}

}  // namespace fern
