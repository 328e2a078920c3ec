#pragma once
// The desktop's trash (the freedesktop.org layout that Linux desktops share): a deleted file
// goes to Trash/files under the user's data folder, with a note in Trash/info saying where
// it came from and when, so that the desktop's file manager can put it back.

#include <QDateTime>
#include <QString>

namespace fern {

// The trash folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
QString homeTrashFolder();

// Moves the file into the home trash. False when it cannot go there without copying (it
// lies on another file system) or no trash can be made; the file is then untouched.
// Throws AppError when the move itself fails for another reason.
bool moveToTrash(const QString& path, const QDateTime& when = QDateTime::currentDateTime());

}  // namespace fern
