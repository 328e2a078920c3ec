// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file-system services the windows use: listing a folder's files and subfolders,
// a file's attribute bits, and whether a name is an existing file.

#include "filepattern.h"

#include <QString>
#include <QStringList>

namespace fern {

namespace attr {
constexpr int ReadOnly = 1;   // the owner may not write it
constexpr int Hidden = 2;     // the name starts with "."
constexpr int System = 4;     // neither a regular file nor a folder
constexpr int Archive = 32;   // never set on Linux
}  // namespace attr

// Names of the non-folder entries of folder that match pattern, special files included and
// hidden ones (names starting with ".") left out, in case-insensitive order. Throws AppError
// when the folder cannot be read.
QStringList listFiles(const QString& folder, const FilePattern& pattern);
// Names of the subfolders (links to folders count), sorted the same way; hidden ones left out.
QStringList listFolders(const QString& folder);
// Throws AppError when folder cannot be opened for listing.
void checkFolderReadable(const QString& folder);

int fileAttributes(const QString& path);
// The file's name as the file system spells it when path names an existing file, else empty.
QString existingFileName(const QString& path);

}  // namespace fern
