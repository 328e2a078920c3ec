#pragma once
// The file operations behind the file maintenance dialog, kept apart from the window so
// that they can be tested on their own. None of them may lose a file: a copy is written
// beside its destination and renamed into place only when complete and on disk; a move is
// a real rename where the file system allows one; a deleted file goes to the trash where
// there is one. Every failure throws AppError and leaves the files as they were, apart from
// what a completed step already did.

#include <QString>

namespace fern {

// An existing file (not a folder) of that name.
bool isExistingFile(const QString& name);
// True when both names reach one and the same file: the same path, another spelling of it
// ("./a", "dir/../a"), or another hard link to it. Names that do not exist are compared as
// clean absolute paths.
bool sameFile(const QString& a, const QString& b);

// Copies source over destination (created or replaced). The bytes go to a temporary file in
// the destination's folder that takes the source's permissions and modification time, is
// flushed, and is then renamed over the destination; a destination that is a symbolic link
// is written through to the file it names. A failure part-way removes the temporary file:
// the destination, if any, is untouched, and the source always is.
void copyFile(const QString& source, const QString& destination);

// Moves source to destination. replace: an existing destination is replaced (the caller
// asked); otherwise an existing one is never overwritten. On one file system this is one
// atomic rename that keeps permissions, times and links; across file systems the source is
// deleted only after the copy is complete and flushed.
void moveFile(const QString& source, const QString& destination, bool replace);

// Moves the file to the desktop's trash; where it cannot go to a trash (no trash can be
// made, or the file lies on another file system than the trash), deletes it.
// Returns true when it went to the trash.
bool deleteFile(const QString& path);

}  // namespace fern
