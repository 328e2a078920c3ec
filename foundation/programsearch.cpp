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
    launch.folder = nativeName(call.workingDirectory);
    launch.arguments = nativeNames(call.arguments);
    QByteArray program = nativeName(call.program);
    if (!program.contains('/')) {
        // "write" on the PATH is the terminal tool that messages other users, never an editor.
        const bool messagingTool = call.program.toLower() == u"write" || call.program.toLower() == u"write.exe";
        QByteArray found = messagingTool ? QByteArray() : search(program);
        if (found.isEmpty() && isStockProgramName(call.program) && !call.arguments.isEmpty()) {
            // The settings of a fresh install name the original desktop's own editors; here
            // the desktop's opener hands the file (always the last argument) to its editor.
            const QByteArray opener = search("xdg-open");
            if (opener.isEmpty())
                throw AppError(err::FileNotFound);
            launch.executable = opener;
            launch.arguments = {launch.arguments.back()};
            return launch;
        }
        if (found.isEmpty())
            throw AppError(err::FileNotFound);
        launch.executable = found;
        return launch;
    }
    // A relative path ("./tool", "bin/tool") names a file in the program's own working
    // folder, not in ours.
    if (!program.startsWith('/') && !launch.folder.isEmpty())
        program = launch.folder + '/' + program;
    struct stat st {};
    if (::stat(program.constData(), &st) != 0)
        throw AppError(err::FileNotFound);
    if (!S_ISREG(st.st_mode) || ::access(program.constData(), X_OK) != 0)
        throw AppError(err::PermissionDenied);
    launch.executable = program;
    return launch;
}

}  // namespace fern
