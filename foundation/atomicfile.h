#pragma once
// Writes a whole file or nothing: the bytes go to a temporary file beside the target, are
// flushed to disk and renamed over it. On failure no partial file is left behind.

#include <QByteArray>
#include <QString>

namespace fern {

// Throws AppError (disk full, permission denied, path/file access error, ...) on failure.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace fern
