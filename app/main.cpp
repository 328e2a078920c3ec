// SPDX-License-Identifier: GPL-3.0-or-later
// `fernscope [FILE | FOLDER]`: the main window's load step is the start; a file or folder
// given on the command line (by "Open With" or the desktop entry) is where it starts.

#include "commandline.h"
#include "dialogseam.h"
#include "dialogwindows.h"
#include "editorwindows.h"
#include "explorerwindows.h"
#include "nativenames.h"
#include "settingsstore.h"
#include "startup.h"

#include <QApplication>
#include <cstdio>
#include <string_view>

namespace {
// Qt's own options have one dash (-platform, -style, ...); the application takes them out.
bool hasQtOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '-' && argv[i][1] != '\0' && std::string_view(argv[i]) != "-h")
            return true;
    }
    return false;
}

int answer(const fern::CommandLine& command)
{
    // A file name in the text is written with the bytes it was given with.
    std::fputs(fern::nativeName(command.text).constData(),
               command.action == fern::CommandLine::Action::Fail ? stderr : stdout);
    return command.exitCode();
}
}  // namespace

int main(int argc, char** argv)
{
    // Help, version and bad arguments are answered before the application is made, so that
    // they need no display and never show a window.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << fern::fromNativeName(QByteArray(argv[i]));  // file names keep their bytes
    const bool qtOptions = hasQtOptions(argc, argv);
    fern::CommandLine command = fern::parseCommandLine(raw);
    if (!qtOptions && command.action != fern::CommandLine::Action::Start)
        return answer(command);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fernscope"));
    if (qtOptions) {
        // The application has taken its own options out of argv.
        raw.clear();
        for (int i = 1; i < argc; ++i)
            raw << fern::fromNativeName(QByteArray(argv[i]));
        command = fern::parseCommandLine(raw);
        if (command.action != fern::CommandLine::Action::Start)
            return answer(command);
    }
    fern::settingsStore().setWriteFailureReporter([](const QString& message) {
        fern::msgbox(message, fern::MsgButtons::Ok, fern::MsgIcon::Exclamation);
    });
    fern::registerExplorerWindows();
    fern::registerEditorWindows();
    fern::registerDialogWindows();
    if (!fern::showMainWindowAt(command.folder, command.file))
        return 1;
    return app.exec();
}
