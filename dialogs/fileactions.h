// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file operations behind the file maintenance dialog, kept apart from the window so
// that they can be tested on their own. None of them may lose a file: a copy is written
// beside its destination and renamed into place only when complete and on disk; a move is
// a real rename where the file system allows one; a deleted file goes to a trash, and is
// deleted for good only when none can take it and the caller agrees. Every failure throws
// AppError and leaves the files as they were, apart from what a completed step already did.
//
// Names are the file system's own bytes carried in a QString (nativenames.h); a relative
// name is relative to the process's current folder, so callers pass full paths.

#include <QString>
#include <functional>

namespace fern {

// An existing file (not a folder) of that name.
bool isExistingFile(const QString& name);
// True when both names reach one and the same file: the same path, another spelling of it
// ("./a", "dir/../a"), or another hard link to it. Names that do not exist are compared as
// clean absolute paths.
bool sameFile(const QString& a, const QString& b);

// The file that copying or moving onto destination writes: the end of its chain of
// symbolic links, or destination itself when it is no link.
QString replacedFile(const QString& destination);

// Copies source over destination (created or replaced). A destination that is a symbolic
// link, or a chain of them, is written through to the file at its end and every link is
// kept. The bytes go to a temporary file in that file's folder that takes the source's
// permissions and modification time, is flushed, and is then renamed over it. A file the
// user may not write is refused (permission denied), as writing into it would be. A
// failure part-way removes the temporary file: the destination, if any, is untouched, and
// the source always is.
void copyFile(const QString& source, const QString& destination);

// Moves source to destination. replace: an existing destination is replaced (the caller
// asked); otherwise an existing one is never overwritten. A destination that is a link is
// treated as by copyFile: the file at the end of the chain is replaced and the links are
// kept, on one file system and across file systems alike. On one file system this is one
// atomic rename that keeps permissions, times and links; across file systems the source is
// deleted only after the copy is complete and flushed.
void moveFile(const QString& source, const QString& destination, bool replace);

enum class Deletion { Trashed, Deleted, Kept };
// Moves the file to a trash (trash.h). When no trash can take it, deleteForGood is asked
// whether to delete it permanently: true deletes it, false (or no question given) keeps it.
Deletion deleteFile(const QString& path, const std::function<bool()>& deleteForGood = {});

}  // namespace fern
