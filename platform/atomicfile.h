// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a whole file or nothing: the bytes go to a temporary file beside the target, are
// flushed to disk and renamed over it, and the folder's new entry is flushed too. On failure
// no partial file is left behind and the target is as it was: when the folder's flush fails
// after the rename, the replaced file (kept meanwhile under a second name) is put back.
//
// Replacing a file keeps what the user set on it: its permission bits and, where we may,
// its group. A symbolic link is followed to the file it names, which is then replaced (or
// created) atomically, so the link stays. A target that is not a regular file (a folder, a
// device, a pipe, a socket) is refused rather than replaced.

#include "apperror.h"
#include "atomicwrite.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace fern {

// Throws AppError (disk full, permission denied, path/file access error, ...) on failure.
void writeFileAtomically(const QString& path, const QByteArray& bytes, LinkPolicy links = LinkPolicy::Follow);

// Many files written the same way, made durable together. A flush to disk costs about the
// same for one small file as for a few hundred, so a batch pays for two instead of one per
// file: every file first goes to its temporary file, all of them are flushed with one sync
// of their file system, then each is renamed over its target and the folders are flushed
// once each. A crash at any point still leaves every target either as it was or complete.
class AtomicFileBatch {
public:
    struct Failure {
        QString path;
        AppError error;
    };

    explicit AtomicFileBatch(LinkPolicy links = LinkPolicy::Follow, ExistingFile existing = ExistingFile::Replace)
        : links_(links), existing_(existing)
    {
    }
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;
    // Removes the temporary files of a batch that was never committed.
    ~AtomicFileBatch();

    // Writes bytes to a temporary file beside path (after links are followed, if they are). Throws
    // AppError as writeFileAtomically does; a failed add leaves no temporary file.
    void add(const QString& path, const QByteArray& bytes);
    // Puts every added file in place and makes the batch durable. Returns the files that
    // could not be put in place or made durable (their temporary files removed, their targets
    // as they were, as far as the file system allows); the others are in place and on disk
    // when it returns. Nothing is pending afterwards.
    std::vector<Failure> commit();

private:
    struct Pending {
        QString path;            // as given, for reports
        atomic::Temporary file;  // the temporary file, the target with its links followed
    };
    void discard();

    std::vector<Pending> pending_;
    LinkPolicy links_;
    ExistingFile existing_;
};

}  // namespace fern
