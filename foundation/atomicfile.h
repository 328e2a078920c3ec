#pragma once
// Writes a whole file or nothing: the bytes go to a temporary file beside the target, are
// flushed to disk and renamed over it. On failure no partial file is left behind.
//
// Replacing a file keeps what the user set on it: its permission bits and, where we may,
// its group. A symbolic link is followed to the file it names, which is then replaced (or
// created) atomically, so the link stays. A target that is not a regular file (a folder, a
// device, a pipe, a socket) is refused rather than replaced.

#include <QByteArray>
#include <QString>

namespace fern {

// Throws AppError (disk full, permission denied, path/file access error, ...) on failure.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace fern
