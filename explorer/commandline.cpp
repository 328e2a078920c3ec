// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "nativenames.h"

#include <QDir>
#include <sys/stat.h>

namespace fern {

namespace {
// The Fail text names the program, gives the message and points to --help; exitCode() turns a Fail
// into 2.
CommandLine fail(const QString& message)
{
    CommandLine c;
    c.action = CommandLine::Action::Fail;
    c.text = QStringLiteral("fernscope: ") + message + QStringLiteral("\nTry 'fernscope --help' for more information.\n");
    return c;
}
}  // namespace

CommandLine parseCommandLine(const QStringList& args)
{
    CommandLine c;
    QStringList paths;
    // After "--", every later argument is a path even when it starts with '-', so "fernscope --
    // -x" opens a file named "-x".
    bool optionsEnded = false;
    for (const QString& a : args) {
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            // Help and version return at once, so arguments after them are never checked, not even
            // an unknown option.
            c.action = CommandLine::Action::Help;
            c.text = QStringLiteral(
                "Usage: fernscope [FILE | FOLDER]\n"
                "Browse pictures, icons and text files, and draw icons.\n\n"
                "  FOLDER     start in this folder\n"
                "  FILE       start in the file's folder with the file previewed\n"
                "  --help     show this help and exit\n"
                "  --version  show the version and exit\n");
            return c;
        } else if (!optionsEnded && a == QLatin1String("--version")) {
            c.action = CommandLine::Action::Version;
            c.text = QStringLiteral("fernscope ") + QStringLiteral(FERNSCOPE_VERSION) + u'\n';
            return c;
        } else if (!optionsEnded && a.startsWith(u'-') && a.size() > 1) {
            return fail(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            paths << a;
        }
    }
    if (paths.size() > 1)
        return fail(QStringLiteral("only one file or folder can be opened"));
    // With no argument, c keeps an empty folder and file, which mean the current folder and no
    // file.
    if (paths.isEmpty())
        return c;
    // Looked up by the file system's own bytes: a name that is not UTF-8 still opens.
    const QString& given = paths.first();
    struct stat st;
    // stat follows links, so a link to a folder starts in that folder. An empty argument is
    // refused here rather than read as the current folder.
    if (given.isEmpty() || ::stat(nativeName(given).constData(), &st) != 0)
        return fail(QStringLiteral("no such file or folder: '") + given + u'\'');
    // A relative path is joined to the current folder, and cleanPath then folds "." and "..";
    // "../a.png" run from "/home/u/x" gives "/home/u/a.png".
    const QString absolute = QDir::cleanPath(given.startsWith(u'/') ? given : currentFolder() + u'/' + given);
    if (S_ISDIR(st.st_mode)) {
        c.folder = absolute;
    } else {
        const qsizetype slash = absolute.lastIndexOf(u'/');
        // For a file directly under the root, the slash is at index 0, so the folder is "/" rather
        // than an empty left part.
        c.folder = slash == 0 ? QStringLiteral("/") : absolute.left(slash);
        c.file = absolute.mid(slash + 1);
    }
    return c;
}

}  // namespace fern
