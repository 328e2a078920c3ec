// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsstore.h"

#include "apperror.h"
#include "atomicfile.h"
#include "nativenames.h"
#include "posixfile.h"

#include <QDir>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

// A byte of a file name that is not UTF-8 (0x80 to 0xFF, written "\xHH"), or -1.
int carriedByte(QStringView hex)
{
    bool ok = false;
    const int v = hex.toInt(&ok, 16);
    return ok && hex.size() == 2 && v >= 0x80 && v <= 0xFF ? v : -1;
}

QString unescape(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QChar c = raw[i];
        if (c == u'\\' && i + 1 < raw.size()) {
            QChar n = raw[++i];
            if (n == u'n')
                out += u'\n';
            else if (n == u'r')
                out += u'\r';
            else if (n == u't')
                out += u'\t';
            else if (const int b = n == u'x' ? carriedByte(raw.mid(i + 1, 2)) : -1; b >= 0) {
                out += QChar(char16_t(0xDC00 + b));
                i += 2;
            } else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

QString escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF && !(out.size() && out.back().isHighSurrogate()))
            out += QStringLiteral("\\x") + QString::number(c.unicode() - 0xDC00, 16).toUpper();
        else
            out += c;
    }
    return out;
}

// Settings are a few hundred bytes. A file far beyond that is read up to here (whole lines)
// and counts as damaged, so that all of it is kept aside before it is replaced: by a second
// name for the same file rather than a copy, which for a file this large (or a sparse one)
// could take more room than the disk has.
constexpr qint64 kReadLimit = 64 * 1024 * 1024;

// mkdir -p on the file system's own bytes; 0 or the errno of the step that failed.
int makeFolders(const QByteArray& folder)
{
    struct stat st;
    if (folder.isEmpty())
        return 0;
    if (::stat(folder.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const qsizetype slash = folder.lastIndexOf('/');
    if (const int e = slash > 0 ? makeFolders(folder.left(slash)) : 0)
        return e;
    return ::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

// Holds an exclusive lock on a file beside the store for as long as it lives, so that two
// running programs change the store one after the other, each on what the other wrote. The
// lock file stays: removing it would let a third program lock a new file while the second
// still holds the old one. Without a lock file (a folder we may not write) the write goes
// ahead unlocked and reports whatever else goes wrong.
class StoreLock {
public:
    explicit StoreLock(const QByteArray& path)
        : fd_(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666))
    {
        if (!fd_.isOpen())
            fd_.reset(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        while (fd_.isOpen() && ::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }

private:
    FileDescriptor fd_;  // its closing releases the lock
};

// Copies every byte of from into a new file to, which must not exist yet. Returns 0 or errno.
int copyWhole(const QByteArray& from, const QByteArray& to)
{
    const FileDescriptor in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (!in.isOpen())
        return errno;
    FileDescriptor out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.isOpen())
        return errno;
    int e = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = readSome(in.get(), buffer, sizeof buffer);
        if (n <= 0) {
            e = n < 0 ? errno : 0;
            break;
        }
        if ((e = writeAll(out.get(), buffer, size_t(n))))
            break;
    }
    if (e == 0 && ::fsync(out.get()) != 0)
        e = errno;
    if (const int closed = out.close(); closed != 0 && e == 0)
        e = closed;
    if (e)
        ::unlink(to.constData());
    return e;
}

}  // namespace

SettingsStore::SettingsStore(QString path) : path_(std::move(path)) {}

QString SettingsStore::defaultPath()
{
    QString base = environmentName("XDG_CONFIG_HOME");
    if (base.isEmpty() || !base.startsWith(u'/')) {
        QString home = environmentName("HOME");
        base = (home.startsWith(u'/') ? home : QDir::homePath()) + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/fernscope/fernscope.ini");
}

void SettingsStore::reloadIfChanged() const { load(false); }

void SettingsStore::load(bool always) const
{
    // Every write replaces the file by renaming a new one over it, so a change of inode,
    // modification time or size tells that another writer (or run) changed it. Before a
    // write the file is read whatever its stamp says: a reused inode with the same size
    // within one tick of the clock would look unchanged.
    struct stat st;
    const QByteArray native = nativeName(path_);
    if (::stat(native.constData(), &st) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        if (!always && loadedOnce_ && state_ == FileState::Missing && missing)
            return;
        entries_.clear();
        // A loop of links or a folder we may not search is no missing file: it is not ours to
        // replace.
        state_ = missing ? FileState::Missing : FileState::Unreadable;
        loadedOnce_ = true;
        loadedStamp_ = {};
        oversize_ = false;
        applyPending();
        return;
    }
    const FileStamp stamp{uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec),
                          int64_t(st.st_size)};
    if (loadedOnce_ && stamp == loadedStamp_ && !always)
        return;
    if (!loadedOnce_ || !(stamp == loadedStamp_))
        salvaged_ = false;  // new contents: if damaged, they are kept aside afresh
    loadedOnce_ = true;
    loadedStamp_ = stamp;
    entries_.clear();
    oversize_ = false;
    // A folder, pipe or device in the file's place is nothing we can read (or keep).
    const FileDescriptor fd(S_ISREG(st.st_mode) ? ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1);
    if (!fd.isOpen()) {
        state_ = FileState::Unreadable;
        applyPending();
        return;
    }
    QByteArray bytes;
    if (readUpTo(fd.get(), size_t(kReadLimit + 1), bytes) != 0) {
        state_ = FileState::Unreadable;
        applyPending();
        return;
    }
    oversize_ = bytes.size() > kReadLimit;
    if (oversize_)
        bytes.truncate(bytes.lastIndexOf('\n') + 1);  // whole lines only
    parse(bytes);
    if (oversize_)
        state_ = FileState::Damaged;
    applyPending();
}

void SettingsStore::applyPending() const
{
    for (const Entry& change : pending_) {
        if (Entry* e = find(change.section, change.key))
            e->value = change.value;
        else
            entries_.append(change);
    }
}

void SettingsStore::parse(const QByteArray& bytes) const
{
    // Our own writes always end in a newline: one that does not was cut short.
    bool damaged = bytes.contains('\0') || (!bytes.isEmpty() && !bytes.endsWith('\n'));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        damaged = true;
    QString current;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']')) {
                damaged = true;
                current.clear();
                continue;
            }
            current = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
            continue;
        }
        qsizetype eq = line.indexOf(u'=');
        QStringView key = eq < 0 ? QStringView() : line.left(eq).trimmed();
        if (eq < 0 || key.isEmpty() || current.isEmpty() || key.contains(QChar(0xFFFD))) {
            damaged = true;
            continue;
        }
        QString value = unescape(line.mid(eq + 1));
        if (Entry* existing = find(current, key.toString()))
            existing->value = value;
        else
            entries_.append({current, key.toString(), value});
    }
    state_ = damaged ? FileState::Damaged : FileState::Ok;
}

SettingsStore::Entry* SettingsStore::find(const QString& sec, const QString& key) const
{
    for (Entry& e : entries_) {
        if (e.section.compare(sec, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

std::optional<QString> SettingsStore::value(const QString& sec, const QString& key) const
{
    reloadIfChanged();
    if (const Entry* e = find(sec, key))
        return e->value;
    return std::nullopt;
}

SettingsStore::FileState SettingsStore::fileState() const
{
    reloadIfChanged();
    return state_;
}

QByteArray SettingsStore::serialise() const
{
    QStringList sections;
    for (const Entry& e : entries_) {
        bool known = false;
        for (const QString& s : sections)
            known = known || s.compare(e.section, Qt::CaseInsensitive) == 0;
        if (!known)
            sections.append(e.section);
    }
    QString out;
    for (const QString& s : sections) {
        if (!out.isEmpty())
            out += u'\n';
        out += u'[' + s + QStringLiteral("]\n");
        for (const Entry& e : entries_) {
            if (e.section.compare(s, Qt::CaseInsensitive) == 0)
                out += e.key + u'=' + escape(e.value) + u'\n';
        }
    }
    return out.toUtf8();
}

bool SettingsStore::keepDamagedCopy(QString* why)
{
    // Every earlier copy is kept too: the first free name of ".damaged", ".damaged.1", ...
    const QByteArray from = nativeName(path_);
    // A file past the read limit gets a second name instead of a copy (the same file, however
    // large or sparse); where the file system has no such names, the bytes are copied.
    char resolved[PATH_MAX];
    const bool byName = oversize_ && ::realpath(from.constData(), resolved);
    for (int n = 0; n < 10000; ++n) {
        const QString to = path_ + QStringLiteral(".damaged") + (n ? u'.' + QString::number(n) : QString());
        const QByteArray native = nativeName(to);
        int e = 0;
        if (byName && ::link(resolved, native.constData()) != 0)
            e = errno == EEXIST ? EEXIST : copyWhole(from, native);
        else if (!byName)
            e = copyWhole(from, native);
        if (e == EEXIST)
            continue;
        if (e != 0) {
            *why = QStringLiteral("the damaged settings file ") + displayName(path_) +
                   QStringLiteral(" could not be kept aside: ") + errorFromErrno(e).description();
            return false;
        }
        salvagePath_ = to;
        return true;
    }
    *why = QStringLiteral("the damaged settings file ") + displayName(path_) +
           QStringLiteral(" could not be kept aside: too many earlier copies");
    return false;
}

bool SettingsStore::writeFile(QString* why)
{
    const QString folder = path_.left(path_.lastIndexOf(u'/'));
    if (!folder.isEmpty()) {
        if (const int e = makeFolders(nativeName(folder))) {
            *why = QStringLiteral("cannot create the folder ") + displayName(folder) + QStringLiteral(": ") +
                   errorFromErrno(e).description();
            return false;
        }
    }
    const QByteArray native = nativeName(path_);
    const StoreLock lock(native + ".lock");
    // What the file holds now, with this program's changes on top: keys another running
    // program changed since we last read are kept as it left them.
    load(true);
    if (state_ == FileState::Unreadable) {
        // We could not read what is there, so we cannot keep it: leave it alone.
        *why = QStringLiteral("the settings file ") + displayName(path_) +
               QStringLiteral(" cannot be read, so it is not replaced");
        return false;
    }
    // A file without its owner's write permission is the user's "do not change", even for
    // root, who could write it; one the user may not write is not ours to replace by rename.
    struct stat st;
    if (state_ != FileState::Missing && ::stat(native.constData(), &st) == 0 &&
        (!(st.st_mode & S_IWUSR) || ::access(native.constData(), W_OK) != 0)) {
        *why = QStringLiteral("the settings file ") + displayName(path_) +
               QStringLiteral(" is read-only, so it is not replaced");
        return false;
    }
    if (state_ == FileState::Damaged && !salvaged_) {
        if (!keepDamagedCopy(why))
            return false;
        salvaged_ = true;
    }
    try {
        writeFileAtomically(path_, serialise());
    } catch (const AppError& e) {
        *why = displayName(path_) + QStringLiteral(": ") + e.description();
        return false;
    }
    // What we wrote is what we hold: note the new file so it is not read back needlessly.
    pending_.clear();
    if (::stat(native.constData(), &st) == 0)
        loadedStamp_ = {uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec),
                        int64_t(st.st_size)};
    loadedOnce_ = true;
    oversize_ = false;
    state_ = FileState::Ok;
    return true;
}

bool SettingsStore::setValue(const QString& sec, const QString& key, const QString& value)
{
    return setValues({{sec, key, value}});
}

bool SettingsStore::setValues(const QList<Change>& changes)
{
    if (changes.isEmpty())
        return true;
    for (const Change& c : changes) {
        auto same = [&c](const Entry& e) {
            return e.section.compare(c.section, Qt::CaseInsensitive) == 0 &&
                   e.key.compare(c.key, Qt::CaseInsensitive) == 0;
        };
        pending_.removeIf(same);
        pending_.append({c.section, c.key, c.value});
    }
    reloadIfChanged();
    applyPending();
    QString why;
    if (writeFile(&why))
        return true;
    reportOnce(QStringLiteral("Settings could not be saved: ") + why);
    return false;
}

void SettingsStore::setWriteFailureReporter(std::function<void(const QString&)> reporter)
{
    reporter_ = std::move(reporter);
}

void SettingsStore::reportOnce(const QString& message)
{
    if (reported_ || !reporter_)
        return;
    reported_ = true;
    reporter_(message);
}

namespace {
std::unique_ptr<SettingsStore>& storeSlot()
{
    static std::unique_ptr<SettingsStore> store;
    return store;
}
}  // namespace

SettingsStore& settingsStore()
{
    auto& slot = storeSlot();
    if (!slot)
        slot = std::make_unique<SettingsStore>(SettingsStore::defaultPath());
    return *slot;
}

void useSettingsFile(const QString& path)
{
    storeSlot() = std::make_unique<SettingsStore>(path);
}

QString readsetting(const QString& key, const QString& defaultValue)
{
    return settingsStore().value(QString::fromLatin1(SettingsStore::section), key).value_or(defaultValue);
}

void writesetting(const QString& key, const QString& value)
{
    settingsStore().setValue(QString::fromLatin1(SettingsStore::section), key, value);
}

}  // namespace fern
