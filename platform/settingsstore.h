// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user settings store: a UTF-8 INI file of short text values.
//
// Absent and empty are different values here; section and key names match without regard
// to case; every write replaces the file atomically and durably. Several running programs
// share the file: a write takes a lock on "fernscope.ini.lock" beside it, reads the file
// again and changes only the keys this program set, so each keeps the other's changes.
// A file that cannot be read or parsed reads as empty (or as what could be salvaged) and is
// never overwritten blindly: all its bytes are kept beside it before the first write, as
// "fernscope.ini.damaged" or, when that name is taken by an earlier copy, ".damaged.1",
// ".damaged.2" and so on (copied, or for a file past the read limit given that second name);
// an unreadable file, and one without its owner's write permission, is not written at all.
// A failed write is reported once through the reporter. Values may hold file names whose
// bytes are not UTF-8 (see nativenames.h): such a byte is stored as "\xHH", so the file
// stays UTF-8 and the name comes back unchanged.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace fern {

class SettingsStore {
public:
    enum class FileState { Missing, Ok, Damaged, Unreadable };

    explicit SettingsStore(QString path);

    std::optional<QString> value(const QString& section, const QString& key) const;
    // False when the file could not be written; the value is kept in memory either way, and
    // written with the next write that succeeds.
    bool setValue(const QString& section, const QString& key, const QString& value);
    struct Change {
        QString section, key, value;
    };
    // Several keys in one write: all of them or, on failure, none is in the file.
    bool setValues(const QList<Change>& changes);

    FileState fileState() const;
    const QString& path() const { return path_; }
    // Where the damaged file's bytes were last kept; empty until then.
    QString salvagePath() const { return salvagePath_; }

    void setWriteFailureReporter(std::function<void(const QString& message)> reporter);

    static QString defaultPath();
    static constexpr const char* application = "Fernscope";
    static constexpr const char* section = "Startup";

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    void reloadIfChanged() const;
    void load(bool always) const;
    void applyPending() const;
    void parse(const QByteArray& bytes) const;
    QByteArray serialise() const;
    bool writeFile(QString* why);
    bool keepDamagedCopy(QString* why);
    Entry* find(const QString& section, const QString& key) const;
    void reportOnce(const QString& message);

    QString path_;
    mutable QList<Entry> entries_;
    // What this program set and has not yet got into the file; laid over every read of it.
    QList<Entry> pending_;
    mutable bool oversize_ = false;
    mutable FileState state_ = FileState::Missing;
    struct FileStamp {
        uint64_t inode = 0;
        int64_t seconds = 0, nanoseconds = 0, size = -1;
        bool operator==(const FileStamp&) const = default;
    };
    mutable FileStamp loadedStamp_;
    mutable bool loadedOnce_ = false;
    mutable bool salvaged_ = false;
    QString salvagePath_;
    bool reported_ = false;
    std::function<void(const QString&)> reporter_;
};

// The program's store: created on first use at defaultPath().
SettingsStore& settingsStore();
// Tests and the start-up point the program at another file; the old store is dropped.
void useSettingsFile(const QString& path);

// A reader's view: the stored text when the key exists, else the default.
QString readsetting(const QString& key, const QString& defaultValue = QString());
void writesetting(const QString& key, const QString& value);

}  // namespace fern
