#include "commandline.h"

#include <QFileInfo>

namespace fern {

namespace {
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
    bool optionsEnded = false;
    for (const QString& a : args) {
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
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
    if (paths.isEmpty())
        return c;
    const QFileInfo info(paths.first());
    if (paths.first().isEmpty() || !info.exists())
        return fail(QStringLiteral("no such file or folder: '%1'").arg(paths.first()));
    if (info.isDir()) {
        c.folder = info.absoluteFilePath();
    } else {
        c.folder = info.absolutePath();
        c.file = info.fileName();
    }
    return c;
}

}  // namespace fern
