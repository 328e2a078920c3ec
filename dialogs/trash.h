// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's trash, in the freedesktop.org layout that Linux desktops share, so that the
// desktop's file manager lists what was deleted here and can put it back. A file goes to a
// trash on its own file system, never by copying: the home trash ($XDG_DATA_HOME/Trash) for
// a file on the home trash's file system, else a trash at the top of the file's own mount,
// "$topdir/.Trash/$uid" where the administrator made a shared, sticky ".Trash", otherwise
// "$topdir/.Trash-$uid". Each trashed file has a note in the trash's "info" folder saying
// where it came from and when.

#include <QDateTime>
#include <QString>

namespace fern {

// The home trash folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
QString homeTrashFolder();

// Moves the file (a symbolic link itself, not what it names) into the trash that can take
// it. False when no trash can: none can be made or used, and the file is untouched. Throws
// AppError when a trash was there but the move failed, the note could not be written
// included; nothing is deleted then either.
bool moveToTrash(const QString& path, const QDateTime& when = QDateTime::currentDateTime());

}  // namespace fern
