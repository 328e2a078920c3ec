// SPDX-License-Identifier: GPL-3.0-or-later
#include "programsearch.h"

#include "apperror.h"
#include "nativenames.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {
bool isExecutableFile(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), X_OK) == 0;
}

QList<QByteArray> nativeNames(const QStringList& names)
{
    QList<QByteArray> out;
    out.reserve(names.size());
    for (const QString& n : names)
        out << nativeName(n);
    return out;
}
}  // namespace

QByteArray searchPath(const QByteArray& name)
{
    const char* path = std::getenv("PATH");
    for (const QByteArray& folder : QByteArray(path ? path : "/usr/local/bin:/usr/bin:/bin").split(':')) {
        if (folder.isEmpty())
            continue;
        const QByteArray candidate = folder + '/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

bool isStockProgramName(const QString& program)
{
    QString name = program.toLower();
    if (name.endsWith(QStringLiteral(".exe")))
        name.chop(4);
    static const QStringList stock = {QStringLiteral("notepad"), QStringLiteral("write"),   QStringLiteral("wordpad"),
                                      QStringLiteral("mspaint"), QStringLiteral("pbrush"), QStringLiteral("paint")};
    return stock.contains(name);
}

Launch resolveLaunch(const ProgramCall& call, const ProgramSearch& search)
{
    Launch launch;
    launch.name = call.program;
    launch.folder = nativeName(call.workingDirectory);
    launch.arguments = nativeNames(call.arguments);
    QByteArray program = nativeName(call.program);
    const QString shown = displayName(call.program);
    if (!program.contains('/')) {
        // "write" on the PATH is the terminal tool that messages other users, never an editor.
        const bool messagingTool = call.program.toLower() == u"write" || call.program.toLower() == u"write.exe";
        const QByteArray found = messagingTool ? QByteArray() : search(program);
        if (!found.isEmpty()) {
            launch.executable = found;
            return launch;
        }
        if (!isStockProgramName(call.program) || call.arguments.isEmpty())
            throw AppError(err::FileNotFound, shown + QStringLiteral(": no such program on PATH"));
        // The settings of a fresh install name the original desktop's own editors; here the
        // desktop's opener hands the file (always the last argument) to the application the
        // desktop has for its type. xdg-open first; GLib's opener where xdg-utils is missing.
        struct Opener {
            const char* name;
            QList<QByteArray> before;
        };
        for (const Opener& o : {Opener{"xdg-open", {}}, Opener{"gio", {"open"}}}) {
            const QByteArray opener = search(o.name);
            if (opener.isEmpty())
                continue;
            launch.name = QString::fromLatin1(o.name);
            launch.executable = opener;
            launch.arguments = o.before;
            launch.arguments << nativeName(call.arguments.back());
            return launch;
        }
        throw AppError(err::FileNotFound,
                       shown +
                           (messagingTool ? QStringLiteral(": no editor of that name on PATH")
                                          : QStringLiteral(": no such program on PATH")) +
                           QStringLiteral(", and no xdg-open to open the file with the desktop's default application"));
    }
    // A relative path ("./tool", "bin/tool") names a file in the program's own working
    // folder, not in ours.
    if (!program.startsWith('/') && !launch.folder.isEmpty())
        program = launch.folder + '/' + program;
    struct stat st {};
    if (::stat(program.constData(), &st) != 0)
        throw AppError(err::FileNotFound, shown + QStringLiteral(": no such file"));
    if (!S_ISREG(st.st_mode) || ::access(program.constData(), X_OK) != 0)
        throw AppError(err::PermissionDenied, shown + QStringLiteral(": not an executable file"));
    launch.executable = program;
    return launch;
}

}  // namespace fern
