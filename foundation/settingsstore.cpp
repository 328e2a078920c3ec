/*
 * Keeps settings as sections of key=value lines in one file, read through an in-memory entry list.
 * Each value, fileState or setValue call first restats the file and reparses it only when its
 * inode, modification time or size changed; setValue then rewrites the whole file atomically from
 * the list. A file that does not parse cleanly is marked damaged and copied aside once before it
 * is replaced, and an unreadable file is never replaced. Only the first write failure reaches the
 * reporter. One process-wide store, made lazily at the default path or swapped in by
 * useSettingsFile, backs readsetting and writesetting.
 */
#include "settingsstore.h"

#include "apperror.h"
#include "atomicfile.h"
#include "nativenames.h"

#include <QDir>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace fern {

namespace {

// A byte of a file name that is not UTF-8 (0x80 to 0xFF, written "\xHH"), or -1.
int carriedByte(QStringView hex)
{
    // Takes exactly two hex digits: "E9" gives 0xE9, while "41" (below 0x80) or a lone "E" gives
    // -1, so the escape is read literally.
    bool ok = false;
    const int v = hex.toInt(&ok, 16);
    return ok && hex.size() == 2 && v >= 0x80 && v <= 0xFF ? v : -1;
}

// Reverses escape: \n, \r, \t and \xHH (0x80 to 0xFF) are decoded, any other escaped character
// stands for itself, and a backslash that ends the text is kept.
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
                // A carried byte becomes the lone low surrogate 0xDC00 plus the byte, so \xE9
                // gives U+DCE9, which escape turns back into \xE9; \x41 is read as the letters
                // x41.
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

// Writes backslash, newline, CR and tab as two-character escapes, so every value stays on one line
// and parse can cut lines at '\n'.
QString escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // A lone low surrogate U+DC80 to U+DCFF is written as \x plus its byte in capitals (U+DCE9 as
    // \xE9). One that follows a high surrogate is half of a real character and is kept as it is.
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
// and counts as damaged, so that all of it is copied aside before it is replaced.
constexpr qint64 kReadLimit = 64 * 1024 * 1024;

// mkdir -p on the file system's own bytes.
bool makeFolders(const QByteArray& folder)
{
    struct stat st;
    // An empty path needs nothing; an existing path succeeds only if it is a folder.
    if (folder.isEmpty() || ::stat(folder.constData(), &st) == 0)
        return folder.isEmpty() || S_ISDIR(st.st_mode);
    const qsizetype slash = folder.lastIndexOf('/');
    // Parents are made first; slash > 0 keeps an absolute path from recursing into the empty
    // prefix before its leading slash.
    if (slash > 0 && !makeFolders(folder.left(slash)))
        return false;
    // EEXIST counts as success, since the folder may have been made between the stat and here.
    return ::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST;
}

// Reads up to limit bytes of an open file; false on a read error.
bool readUpTo(int fd, qint64 limit, QByteArray* out)
{
    char buffer[65536];
    while (out->size() < limit) {
        // Each read asks for no more than is still allowed, so out never grows past limit.
        const ssize_t n = ::read(fd, buffer, size_t(std::min<qint64>(qint64(sizeof buffer), limit - out->size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        out->append(buffer, qsizetype(n));
    }
    return true;
}

// Copies every byte of from into a new file to, which must not exist yet. Returns 0 or errno.
int copyWhole(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // O_EXCL makes an existing name fail with EEXIST, which keepDamagedCopy takes as the cue to
    // try the next name.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int e = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            e = n < 0 ? errno : 0;
            break;
        }
        // write may take only part of the buffer, so the loop resumes after what was written and
        // retries on EINTR.
        for (ssize_t done = 0; done < n && e == 0;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno != EINTR)
                e = errno;
            done += w > 0 ? w : 0;
        }
        if (e)
            break;
    }
    // The copy is flushed to disk before the caller goes on to replace the original.
    if (e == 0 && ::fsync(out) != 0)
        e = errno;
    if (::close(out) != 0 && e == 0)
        e = errno;
    ::close(in);
    // A failed copy is removed, so no partial file is left under a .damaged name.
    if (e)
        ::unlink(to.constData());
    return e;
}

}  // namespace

// Reads nothing yet: the file is first loaded by the first call that restats it.
SettingsStore::SettingsStore(QString path) : path_(std::move(path)) {}

QString SettingsStore::defaultPath()
{
    QString base = environmentName("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is absolute; otherwise $HOME/.config is used, with
    // QDir::homePath() when HOME is not absolute either.
    if (base.isEmpty() || !base.startsWith(u'/')) {
        QString home = environmentName("HOME");
        base = (home.startsWith(u'/') ? home : QDir::homePath()) + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/fernscope/fernscope.ini");
}

void SettingsStore::reloadIfChanged() const
{
    // Every write replaces the file by renaming a new one over it, so a change of inode,
    // modification time or size tells that another writer (or run) changed it.
    struct stat st;
    const QByteArray native = nativeName(path_);
    // A missing file means no entries. Once that is recorded, further misses return without
    // clearing again.
    if (::stat(native.constData(), &st) != 0) {
        if (loadedOnce_ && state_ == FileState::Missing)
            return;
        entries_.clear();
        state_ = FileState::Missing;
        loadedOnce_ = true;
        loadedStamp_ = {};
        return;
    }
    const FileStamp stamp{uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec),
                          int64_t(st.st_size)};
    // Same stamp: the entries parsed last time are still current.
    if (loadedOnce_ && stamp == loadedStamp_)
        return;
    loadedOnce_ = true;
    loadedStamp_ = stamp;
    entries_.clear();
    salvaged_ = false;  // new contents: if damaged, they are kept aside afresh
    // A folder, pipe or device in the file's place is nothing we can read (or keep).
    const int fd = S_ISREG(st.st_mode) ? ::open(native.constData(), O_RDONLY | O_CLOEXEC) : -1;
    // Not a regular file, or the open failed: the state becomes Unreadable, which makes writeFile
    // refuse to replace it.
    if (fd < 0) {
        state_ = FileState::Unreadable;
        return;
    }
    QByteArray bytes;
    // Asking for one byte past the limit tells an oversize file apart from one of exactly
    // kReadLimit bytes.
    const bool read = readUpTo(fd, kReadLimit + 1, &bytes);
    ::close(fd);
    if (!read) {
        state_ = FileState::Unreadable;
        return;
    }
    // Oversize text is cut after its last newline (to nothing if it has none) and parsed, then
    // marked Damaged whatever parse found, so writeFile copies the whole file aside first.
    const bool oversize = bytes.size() > kReadLimit;
    if (oversize)
        bytes.truncate(bytes.lastIndexOf('\n') + 1);  // whole lines only
    parse(bytes);
    if (oversize)
        state_ = FileState::Damaged;
}

void SettingsStore::parse(const QByteArray& bytes) const
{
    // Our own writes always end in a newline: one that does not was cut short.
    bool damaged = bytes.contains('\0') || (!bytes.isEmpty() && !bytes.endsWith('\n'));
    // Invalid UTF-8 decodes with replacement characters and marks the file damaged; a key holding
    // U+FFFD is then rejected below.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        damaged = true;
    QString current;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        // CRLF files parse the same as LF ones.
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            // A header without its closing bracket clears the current section, so the keys under
            // it are dropped as damaged until the next good header.
            if (!trimmed.endsWith(u']')) {
                damaged = true;
                current.clear();
                continue;
            }
            // The name is trimmed inside the brackets, so "[ View ]" gives "View". "[]" gives an
            // empty name, and keys under it count as damaged.
            current = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
            continue;
        }
        qsizetype eq = line.indexOf(u'=');
        QStringView key = eq < 0 ? QStringView() : line.left(eq).trimmed();
        // A line is damaged and dropped if it has no '=', an empty key, no section before it, or a
        // key holding U+FFFD.
        if (eq < 0 || key.isEmpty() || current.isEmpty() || key.contains(QChar(0xFFFD))) {
            damaged = true;
            continue;
        }
        // Only the key is trimmed: the value is everything after the first '=' up to the line end,
        // spaces included, so "k = v" stores " v".
        QString value = unescape(line.mid(eq + 1));
        // A repeated key (case-insensitive, within a case-insensitive section) overwrites the
        // earlier value, keeping the first spelling and position.
        if (Entry* existing = find(current, key.toString()))
            existing->value = value;
        else
            entries_.append({current, key.toString(), value});
    }
    // Damaged still keeps every good line parsed so far; it only makes writeFile copy the file
    // aside before the next write.
    state_ = damaged ? FileState::Damaged : FileState::Ok;
}

// Linear search, case-insensitive in both section and key; the returned pointer is valid only
// until entries_ changes.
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
    // Restat first, so a change made by another process or run shows up on the next read.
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
    // Sections are grouped case-insensitively in the order they first appear, each under a single
    // header with its entries in list order and a blank line between sections. Every line ends in
    // '\n', as parse requires of an undamaged file, and an empty list gives an empty file.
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
    // Tries up to 10,000 names. Only EEXIST moves on to the next name; any other error stops the
    // search.
    for (int n = 0; n < 10000; ++n) {
        const QString to = path_ + QStringLiteral(".damaged") + (n ? u'.' + QString::number(n) : QString());
        const int e = copyWhole(from, nativeName(to));
        if (e == EEXIST)
            continue;
        if (e != 0) {
            *why = QStringLiteral("the damaged settings file ") + displayName(path_) +
                   QStringLiteral(" could not be kept aside: ") + errorFromErrno(e).description();
            return false;
        }
        // salvagePath_ records where this copy went.
        salvagePath_ = to;
        return true;
    }
    *why = QStringLiteral("the damaged settings file ") + displayName(path_) +
           QStringLiteral(" could not be kept aside: too many earlier copies");
    return false;
}

bool SettingsStore::writeFile(QString* why)
{
    // Parent folders are made first, as on a first run.
    const QString folder = path_.left(path_.lastIndexOf(u'/'));
    if (!folder.isEmpty() && !makeFolders(nativeName(folder))) {
        *why = QStringLiteral("cannot create the folder ") + displayName(folder);
        return false;
    }
    if (state_ == FileState::Unreadable) {
        // We could not read what is there, so we cannot keep it: leave it alone.
        *why = QStringLiteral("the settings file ") + displayName(path_) +
               QStringLiteral(" cannot be read, so it is not replaced");
        return false;
    }
    // A damaged file is copied aside once per content: reloadIfChanged clears salvaged_ when it
    // sees new contents.
    if (state_ == FileState::Damaged && !salvaged_) {
        if (!keepDamagedCopy(why))
            return false;
        salvaged_ = true;
    }
    try {
        // The file is replaced as a whole from the in-memory entries, so comments and dropped
        // lines of the old file are not carried over.
        writeFileAtomically(path_, serialise());
    } catch (const AppError& e) {
        *why = displayName(path_) + QStringLiteral(": ") + e.description();
        return false;
    }
    // What we wrote is what we hold: note the new file so it is not read back needlessly.
    struct stat st;
    // If this stat fails, the old stamp stays and the next call simply reparses.
    if (::stat(nativeName(path_).constData(), &st) == 0)
        loadedStamp_ = {uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec),
                        int64_t(st.st_size)};
    loadedOnce_ = true;
    // The file now holds exactly what serialise made, so it is Ok even if it was Damaged or
    // Missing before.
    state_ = FileState::Ok;
    return true;
}

bool SettingsStore::setValue(const QString& sec, const QString& key, const QString& value)
{
    reloadIfChanged();
    // The change is made in memory before writing, so it is kept even when the write fails, until
    // a changed file is reloaded.
    if (Entry* e = find(sec, key))
        e->value = value;
    else
        entries_.append({sec, key, value});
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
    // Without a reporter nothing is marked as reported, so a reporter set later still hears of the
    // next failure; with one, only the first message from this store goes out.
    if (reported_ || !reporter_)
        return;
    reported_ = true;
    reporter_(message);
}

namespace {
// A function-local static, so the slot exists only once it is first asked for.
std::unique_ptr<SettingsStore>& storeSlot()
{
    static std::unique_ptr<SettingsStore> store;
    return store;
}
}  // namespace

SettingsStore& settingsStore()
{
    auto& slot = storeSlot();
    // First use without useSettingsFile opens the file at defaultPath.
    if (!slot)
        slot = std::make_unique<SettingsStore>(SettingsStore::defaultPath());
    return *slot;
}

void useSettingsFile(const QString& path)
{
    // Any earlier store is destroyed, with its entries and its reported flag.
    storeSlot() = std::make_unique<SettingsStore>(path);
}

QString readsetting(const QString& key, const QString& defaultValue)
{
    // Reads from the SettingsStore::section section; an absent key gives defaultValue.
    return settingsStore().value(QString::fromLatin1(SettingsStore::section), key).value_or(defaultValue);
}

void writesetting(const QString& key, const QString& value)
{
    // The result is dropped: a failed save reaches the user only through the write failure
    // reporter.
    settingsStore().setValue(QString::fromLatin1(SettingsStore::section), key, value);
}

}  // namespace fern
