// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which file a program call executes: a name with a "/" is that file (relative to the
// program's working folder), a bare name is looked up on the PATH, and the original
// desktop's stock editors that the PATH does not answer hand the file to the desktop's
// default application. Nothing is started here; the failures say which program and why.

#include "programstarter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace fern {

// What starting a call comes to: the program as a message names it, the file to execute,
// its arguments after the program's own name, and the working folder (empty: inherit). The
// last three as bytes, names not valid UTF-8 kept.
struct Launch {
    QString name;
    QByteArray executable;
    QList<QByteArray> arguments;
    QByteArray folder;
};

// The executable file of that bare name, with its bytes as found; empty when none.
using ProgramSearch = std::function<QByteArray(const QByteArray& name)>;
// The PATH of the environment. Empty entries (the current folder) are skipped: a bare name
// never means a file in whatever folder the process happens to be in.
QByteArray searchPath(const QByteArray& name);

// The original desktop's stock editors (notepad, write, wordpad, mspaint, pbrush, paint, with or
// without ".exe", any letter case). When one is not on the PATH, the file goes to the
// desktop's opener instead; "write" always does, since that name on the PATH is the
// terminal tool that writes to other users.
bool isStockProgramName(const QString& program);

// The launch for a call. Throws AppError: 53 when no program answers the name, 70 when the
// file named is not one this system may execute; the description names the program and says
// why ("paint: no such program on PATH").
Launch resolveLaunch(const ProgramCall& call, const ProgramSearch& search = searchPath);

}  // namespace fern
