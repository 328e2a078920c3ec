// SPDX-License-Identifier: GPL-3.0-or-later
#include "programstarter.h"

#include "apperror.h"
#include "nativenames.h"
#include "programsearch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fern {

namespace {
ProgramStarter* installed = nullptr;
}

ProgramStarter& programStarter()
{
    static ProcessStarter production;
    return installed ? *installed : production;
}

void setProgramStarter(ProgramStarter* starter) { installed = starter; }

QStringList splitCommandLine(const QString& entry)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < entry.size(); ++i) {
        QChar c = entry[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else if (c == u'\\' && quote == u'"' && i + 1 < entry.size() &&
                       (entry[i + 1] == u'"' || entry[i + 1] == u'\\')) {
                word += entry[++i];
            } else {
                word += c;
            }
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            inWord = true;
        } else if (c == u'\\' && i + 1 < entry.size()) {
            word += entry[++i];
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

namespace {
// Which step of a start failed, with its errno; errnoValue 0 when the program started.
enum class Step : int { Prepare, EnterFolder, Execute };
struct Outcome {
    Step step = Step::Prepare;
    int errnoValue = 0;
};

void writeOutcome(int fd, Step step, int value)
{
    const Outcome o{step, value};
    while (::write(fd, &o, sizeof o) < 0 && errno == EINTR) {
    }
}

// Starts program detached: a child forks the program and ends at once, so that the program
// is no child of ours and leaves no zombie behind; the program's working folder is set in
// the program's own process, so that ours never changes. Between fork and exec only calls
// that are safe there are made: everything is prepared before.
Outcome spawnDetached(const QByteArray& program, const QList<QByteArray>& arguments, const QByteArray& folder)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& a : arguments)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    const char* workingFolder = folder.isEmpty() ? nullptr : folder.constData();
    sigset_t none;
    sigemptyset(&none);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {Step::Prepare, errno};
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int why = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {Step::Prepare, why};
    }
    if (middle == 0) {
        ::close(report[0]);
        const pid_t started = ::fork();
        if (started < 0) {
            writeOutcome(report[1], Step::Prepare, errno);
            ::_exit(1);
        }
        if (started == 0) {
            ::setsid();
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT})
                ::signal(s, SIG_DFL);
            if (workingFolder && ::chdir(workingFolder) != 0) {
                writeOutcome(report[1], Step::EnterFolder, errno);
                ::_exit(127);
            }
            ::execv(argv[0], argv.data());
            writeOutcome(report[1], Step::Execute, errno);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when exec succeeds (close-on-exec).
    Outcome outcome;
    ssize_t n;
    while ((n = ::read(report[0], &outcome, sizeof outcome)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return n == ssize_t(sizeof outcome) ? outcome : Outcome{};
}

// The error box names the program and what stopped it.
[[noreturn]] void startFailed(const Launch& launch, Outcome o)
{
    const QString name = displayName(launch.name) + QStringLiteral(": ");
    const QString system = QString::fromLocal8Bit(std::strerror(o.errnoValue));
    if (o.step == Step::EnterFolder) {
        const AppError e = errorFromErrno(o.errnoValue);
        throw AppError(e.number(), name + QStringLiteral("cannot start in the folder ") +
                                       displayName(fromNativeName(launch.folder)) + QStringLiteral(" (") + system +
                                       u')');
    }
    if (o.step == Step::Execute) {
        // exec finds no file that is there: what is missing is the "#!" interpreter or the
        // loader the program names.
        if (o.errnoValue == ENOENT)
            throw AppError(err::FileNotFound, name + QStringLiteral("the interpreter or loader it names is missing"));
        if (o.errnoValue == ENOEXEC)
            throw AppError(err::PermissionDenied,
                           name + QStringLiteral("not a program this system can run (") + system + u')');
        if (o.errnoValue == EACCES || o.errnoValue == EPERM)
            throw AppError(err::PermissionDenied, name + QStringLiteral("permission denied (") + system + u')');
    }
    const AppError e = errorFromErrno(o.errnoValue);
    throw AppError(e.number(), name + e.description() + QStringLiteral(" (") + system + u')');
}

}  // namespace

void ProcessStarter::start(const ProgramCall& call)
{
    const Launch launch = resolveLaunch(call);
    const Outcome outcome = spawnDetached(launch.executable, launch.arguments, launch.folder);
    if (outcome.errnoValue != 0)
        startFailed(launch, outcome);
}

}  // namespace fern
