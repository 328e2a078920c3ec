// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileservices.h"

#include "apperror.h"
#include "folderlisting.h"
#include "nativenames.h"
#include "posixfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

// Both go through FolderListing, which drops hidden names and throws when the folder cannot be
// opened or read.
QStringList listFiles(const QString& folder, const FilePattern& pattern) { return FolderListing(folder).files(pattern).toStringList(); }

QStringList listFolders(const QString& folder) { return FolderListing(folder).folders().toStringList(); }

void checkFolderReadable(const QString& folder)
{
    // The handle is opened only as a test, and errno is turned into an AppError straight away.
    const FolderHandle h(nativeName(folder).constData());
    if (!h.isOpen())
        throw errorFromErrno(errno);
}

int fileAttributes(const QString& path)
{
    QByteArray native = nativeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        throw errorFromErrno(errno);
    int a = 0;
    // Only the owner's write bit is looked at, not whether the current user may write.
    if (!(st.st_mode & S_IWUSR))
        a |= attr::ReadOnly;
    // Hidden comes from the last path component alone.
    if (path.mid(path.lastIndexOf(u'/') + 1).startsWith(u'.'))
        a |= attr::Hidden;
    // stat follows links, so a link to a file counts as regular, while devices, sockets and pipes
    // get System.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        a |= attr::System;
    return a;
}

QString existingFileName(const QString& path)
{
    if (path.isEmpty())
        return {};
    struct stat st;
    // A missing path and a folder both give an empty result; otherwise the name is cut from path
    // itself.
    if (::stat(nativeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace fern
