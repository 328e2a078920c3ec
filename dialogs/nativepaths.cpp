// SPDX-License-Identifier: GPL-3.0-or-later
#include "nativepaths.h"

#include "apperror.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {
// The kernel gives up after 40 links on one lookup; a chain followed by hand does the same.
constexpr int kMaxLinks = 40;

// Trailing slashes go, but a lone "/" is kept, so the root stays the root: "a/b//" gives "a/b".
QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}
}  // namespace

QByteArray folderPart(const QByteArray& path)
{
    const QByteArray p = withoutTrailingSlashes(path);
    const qsizetype slash = p.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return p.left(slash);
}

QByteArray namePart(const QByteArray& path)
{
    const QByteArray p = withoutTrailingSlashes(path);
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole path; "/" gives an empty
    // name.
    return p.mid(p.lastIndexOf('/') + 1);
}

QByteArray joinPath(const QByteArray& folder, const QByteArray& name)
{
    if (folder.isEmpty())
        return name;
    // No doubled slash: folder "/" and name "b" give "/b".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray finalTarget(const QByteArray& path)
{
    QByteArray current = path;
    // Each pass follows one link; after kMaxLinks + 1 links with no plain name reached, the chain
    // counts as a loop.
    for (int level = 0; level <= kMaxLinks; ++level) {
        struct stat st {};
        // A name that lstat cannot find ends the chain too, so a link to a file still to be made
        // yields that file.
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), target.data(), size_t(target.size()));
        // readlink adds no terminator; a result filling the buffer may be cut short.
        if (n < 0 || n >= target.size())
            return current;  // vanished in between, or too long to be a name at all
        target.truncate(n);
        // A relative target counts from the link's own folder, not the working directory.
        current = target.startsWith('/') ? target : joinPath(folderPart(current), target);
    }
    throw AppError(err::BadFileName);
}

QByteArray absolutePath(const QByteArray& path)
{
    // Only the folder is resolved, so a final link stays named; realpath allocates the result,
    // which free releases below.
    char* folder = ::realpath(folderPart(path).constData(), nullptr);
    if (!folder)
        return {};
    const QByteArray out = joinPath(QByteArray(folder), namePart(path));
    std::free(folder);
    return out;
}

}  // namespace fern
