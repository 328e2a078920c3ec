// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Removing what a test made by the file system's own names. QDir and QTemporaryDir spell a
// byte of a name that is not valid UTF-8 as U+FFFD and so cannot remove such a file: a test
// of such names would leave them behind.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ftw.h>

namespace fern::test {

// Removes path and, when it is a folder, everything in it; links are removed, not followed.
inline bool removeTree(const QByteArray& path)
{
    auto removeOne = [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); };
    return ::nftw(path.constData(), removeOne, 32, FTW_DEPTH | FTW_PHYS) == 0;
}

// A temporary folder that is removed whatever names it holds.
class NativeTemporaryDir : public QTemporaryDir {
public:
    using QTemporaryDir::QTemporaryDir;
    ~NativeTemporaryDir()
    {
        if (isValid() && autoRemove()) {
            removeTree(QFile::encodeName(path()));
            setAutoRemove(false);
        }
    }
};

}  // namespace fern::test
