// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileuris.h"

#include "nativenames.h"

#include <algorithm>
#include <unistd.h>

namespace fern {

namespace {
QByteArray thisHost()
{
    // Zeroed and given one byte less than its size, so the name stays terminated even if cut
    // short; on failure the host is empty.
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? QByteArray(name).toLower() : QByteArray();
}
}  // namespace

QByteArray fileUriList(const QStringList& paths)
{
    QByteArray out;
    for (const QString& path : paths)
        out += "file://" + nativeName(path).toPercentEncoding("/") + "\r\n";
    return out;
}

QStringList pathsOfUriList(const QByteArray& list)
{
    QStringList out;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        // The scheme is checked without regard to case, so "FILE:" is read too.
        if (line.isEmpty() || line.startsWith('#') || !line.toLower().startsWith("file:"))
            continue;
        QByteArray rest = line.mid(5);
        // file:///path, file://host/path, or the short file:/path some programs write.
        if (rest.startsWith("//")) {
            // The host runs up to the first "/" after "//"; a URI with no path after its host is
            // skipped.
            const qsizetype slash = rest.indexOf('/', 2);
            if (slash < 0)
                continue;
            const QByteArray host = rest.mid(2, slash - 2).toLower();
            // An empty host, "localhost" and this machine's own name count as local; any other
            // host is skipped.
            if (!host.isEmpty() && host != "localhost" && host != thisHost())
                continue;
            rest = rest.mid(slash);
        }
        if (!rest.startsWith('/'))
            continue;
        // Query and fragment are cut off before decoding, so an escaped "%3F" or "%23" stays part
        // of the name.
        const qsizetype query = rest.indexOf('?'), fragment = rest.indexOf('#');
        const qsizetype end = std::min(query < 0 ? rest.size() : query, fragment < 0 ? rest.size() : fragment);
        out << fromNativeName(QByteArray::fromPercentEncoding(rest.left(end)));
    }
    return out;
}

}  // namespace fern
