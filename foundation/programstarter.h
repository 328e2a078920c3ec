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
    QString workingDirectory;  // empty: inherit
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

// The original desktop's stock editors (notepad, write, wordpad, mspaint, pbrush, paint, with or
// without ".exe", any letter case). When one is not on the PATH, the real starter hands the
// file to xdg-open instead; "write" always goes there, since that name on the PATH is the
// terminal tool that writes to other users.
bool isStockProgramName(const QString& program);

class ProcessStarter : public ProgramStarter {
public:
    void start(const ProgramCall& call) override;
};

}  // namespace fern
