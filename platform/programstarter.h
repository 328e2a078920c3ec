// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting other programs. Never through a shell: a program entry is the user's own setting,
// split into words with shell-like quoting, and the file is always one separate argument.

#include <QString>
#include <QStringList>
#include <vector>

namespace fern {

struct ProgramCall {
    QString program;
    QStringList arguments;
    QString workingDirectory;  // the program's working folder; empty: inherit
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Throws AppError when the program cannot be started.
    virtual void start(const ProgramCall& call) = 0;
};

ProgramStarter& programStarter();
void setProgramStarter(ProgramStarter* starter);  // not owned; nullptr restores the real one

// Words of a program entry: blanks separate, single and double quotes group, a backslash
// escapes the next character (outside single quotes). No expansion of any kind.
QStringList splitCommandLine(const QString& entry);

// Starts the program that resolveLaunch (programsearch.h) finds, with the bytes of its name
// and arguments as they are (a name that is not valid UTF-8 arrives intact), detached, in
// the call's working folder; the starting program's own current folder never changes. Not
// found: error 53; not a runnable file: error 70.
class ProcessStarter : public ProgramStarter {
public:
    void start(const ProgramCall& call) override;
};

}  // namespace fern
