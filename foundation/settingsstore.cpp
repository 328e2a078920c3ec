#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace fern {

namespace {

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
            else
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
        else
            out += c;
    }
    return out;
}

void syncFolder(const QString& folder)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

SettingsStore::SettingsStore(QString path) : path_(std::move(path)) {}

QString SettingsStore::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/fernscope/fernscope.ini");
}

void SettingsStore::reloadIfChanged() const
{
    // Every write replaces the file by renaming a new one over it, so a change of inode,
    // modification time or size tells that another writer (or run) changed it.
    struct stat st;
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0) {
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
    if (loadedOnce_ && stamp == loadedStamp_)
        return;
    loadedOnce_ = true;
    loadedStamp_ = stamp;
    entries_.clear();
    QFile file(path_);
    // Settings are a few hundred bytes; anything beyond a few MB is not ours to parse.
    constexpr qint64 maxBytes = 4 * 1024 * 1024;
    if (S_ISDIR(st.st_mode) || !file.open(QIODevice::ReadOnly)) {
        state_ = FileState::Unreadable;
        return;
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        state_ = FileState::Unreadable;
        return;
    }
    state_ = FileState::Ok;
    if (bytes.size() > maxBytes) {
        state_ = FileState::Damaged;
        damagedBytes_ = bytes;
        return;
    }
    parse(bytes);
    if (state_ == FileState::Damaged)
        damagedBytes_ = bytes;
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

bool SettingsStore::writeFile(QString* why)
{
    QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        *why = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    if (state_ == FileState::Unreadable) {
        // We could not read what is there, so we cannot keep it: leave it alone.
        *why = QStringLiteral("the settings file %1 cannot be read, so it is not replaced").arg(path_);
        return false;
    }
    if (state_ == FileState::Damaged && !salvaged_) {
        QSaveFile keep(salvagePath());
        if (!keep.open(QIODevice::WriteOnly) || keep.write(damagedBytes_) != damagedBytes_.size() || !keep.commit()) {
            *why = QStringLiteral("the damaged settings file %1 could not be kept aside").arg(path_);
            return false;
        }
        salvaged_ = true;
    }
    QSaveFile file(path_);
    QByteArray bytes = serialise();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *why = QStringLiteral("%1: %2").arg(path_, file.errorString());
        return false;
    }
    syncFolder(info.absolutePath());
    // What we wrote is what we hold: note the new file so it is not read back needlessly.
    struct stat st;
    if (::stat(QFile::encodeName(path_).constData(), &st) == 0)
        loadedStamp_ = {uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec),
                        int64_t(st.st_size)};
    loadedOnce_ = true;
    state_ = FileState::Ok;
    return true;
}

bool SettingsStore::setValue(const QString& sec, const QString& key, const QString& value)
{
    reloadIfChanged();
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
