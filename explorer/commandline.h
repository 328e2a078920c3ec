// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: `fernscope [FILE | FOLDER]`, as file managers and the desktop
// entry start it ("Open With"). Read before any window is made, so that a bad argument is
// reported on stderr without a window ever appearing.

#include <QString>
#include <QStringList>

namespace fern {

struct CommandLine {
    enum class Action { Start, Help, Version, Fail };
    Action action = Action::Start;
    // Start: the folder to start in (empty: the process's current folder) and the file to
    // make current there (empty: none).
    QString folder, file;
    // Help and Version: the text for stdout; Fail: the message for stderr.
    QString text;
    int exitCode() const { return action == Action::Fail ? 2 : 0; }
};

// args without the program's name (Qt's own options already taken out by the application).
CommandLine parseCommandLine(const QStringList& args);

}  // namespace fern
