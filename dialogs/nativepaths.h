// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Path arithmetic on the file system's own bytes. A name that is not valid UTF-8 must reach
// the very file it came from, so the file actions work on these bytes (nativeName()) and
// never hand a path to QFileInfo or QDir, which would spell such a byte as U+FFFD and so
// name another file.

#include <QByteArray>

namespace fern {

// The folder part of a path: "a/b" gives "a", "b" gives ".", "/b" gives "/".
QByteArray folderPart(const QByteArray& path);
// The last part of a path, the name itself.
QByteArray namePart(const QByteArray& path);
QByteArray joinPath(const QByteArray& folder, const QByteArray& name);

// The file that writing to path finally writes: every symbolic link on the way replaced by
// the name it holds, level after level, until a name that is no link. That last name need
// not exist yet (a link may name a file still to be made). Throws AppError (bad file name)
// on a loop of links.
QByteArray finalTarget(const QByteArray& path);

// The path with its folder's links and "." and ".." resolved (the name itself kept as it
// is, so that a link is named, not followed); empty when the folder does not exist.
QByteArray absolutePath(const QByteArray& path);

}  // namespace fern
