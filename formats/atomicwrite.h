// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps of writing a whole file or nothing, free of Qt so that the small front end
// writes its files as the windows do (atomicfile.h tells what the steps guarantee). Paths
// are the file system's own bytes; failures carry the classic error number.

#include <string>
#include <vector>

namespace fern {

// What a symbolic link standing at the target's name means. Follow writes to the file it
// names, as atomicfile.h describes: the user chose that name. Replace puts the new file in the
// link's place and leaves what it names alone: for files a command makes itself in a
// folder that others may write to (a link planted there must not carry the write outside).
enum class LinkPolicy { Follow, Replace };

// What a regular file standing at the target's name means: Replace writes over it; Keep
// leaves it as it is and fails with "File already exists" (58), even when the file appears
// between the check and the rename. A link at the name is still dealt with by LinkPolicy.
enum class ExistingFile { Replace, Keep };

namespace atomic {

// Thrown by the steps below.
struct Failure {
    int number;  // classic error number
};

// The bytes in a new temporary file beside the file path finally names, with the replaced
// file's permissions and group, flushed to disk when flush is set. Throws Failure with
// nothing left behind.
struct Temporary {
    std::string temp, target, folder;
};
Temporary writeTemporary(const std::string& path, const char* data, size_t size, bool flush, LinkPolicy links,
                         ExistingFile existing = ExistingFile::Replace);

// Renames the temporary file over its target. The file it replaces stays reachable under a
// second name (a hard link) until the folder's new entry is on disk, so that a failed flush
// can put it back; name is empty when there was no file to keep (or the file system has no
// hard links, where a failed flush cannot be undone). Throws Failure, the temporary removed.
struct Kept {
    std::string name;
    bool replaced = false;  // a file was there before
};
Kept putInPlace(const Temporary& t, ExistingFile existing = ExistingFile::Replace);

// After the folder's flush: drops the kept file once the new name is on disk, or, when the
// flush failed, puts the old file back (removes a new one) so the target is as it was.
void settle(const Temporary& t, const Kept& kept, bool flushed);

// Flushes the folder's entries, or, for a folder we may write but not read (which cannot be
// opened to be flushed), its file system through the files just put in it: 0 or an errno.
int flushNames(const std::string& folder, const std::vector<std::string>& files);

// Writes out everything of the file system that holds the first of paths that can be
// opened (for reading or, a file we may only write, for writing); returns 0 or an errno.
int syncFileSystem(const std::vector<std::string>& paths);

// The whole write of one file: 0, or the classic error number of what failed, the target
// then as it was.
int writeFile(const std::string& path, const char* data, size_t size, LinkPolicy links);

}  // namespace atomic

}  // namespace fern
