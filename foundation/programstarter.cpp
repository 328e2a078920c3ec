#include "programstarter.h"

#include "apperror.h"
#include "programsearch.h"

#include <cerrno>
#include <csignal>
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
void writeErrno(int fd, int value)
{
    while (::write(fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

// Starts program detached: a child forks the program and ends at once, so that the program
// is no child of ours and leaves no zombie behind; the program's working folder is set in
// the program's own process, so that ours never changes. Between fork and exec only calls
// that are safe there are made: everything is prepared before. Returns 0 or the errno of
// the failed step (chdir or exec).
int spawnDetached(const QByteArray& program, const QList<QByteArray>& arguments, const QByteArray& folder)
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
        return errno;
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int why = errno;
        ::close(report[0]);
        ::close(report[1]);
        return why;
    }
    if (middle == 0) {
        ::close(report[0]);
        const pid_t started = ::fork();
        if (started < 0) {
            writeErrno(report[1], errno);
            ::_exit(1);
        }
        if (started == 0) {
            ::setsid();
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT})
                ::signal(s, SIG_DFL);
            if (workingFolder && ::chdir(workingFolder) != 0) {
                writeErrno(report[1], errno);
                ::_exit(127);
            }
            ::execv(argv[0], argv.data());
            writeErrno(report[1], errno);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when exec succeeds (close-on-exec).
    int why = 0;
    ssize_t n;
    while ((n = ::read(report[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return n == ssize_t(sizeof why) ? why : 0;
}

[[noreturn]] void startFailed(int why)
{
    if (why == ENOENT)
        throw AppError(err::FileNotFound);
    if (why == EACCES || why == ENOEXEC || why == EPERM)
        throw AppError(err::PermissionDenied);
    throw errorFromErrno(why);
}

}  // namespace

void ProcessStarter::start(const ProgramCall& call)
{
    const Launch launch = resolveLaunch(call);
    if (const int why = spawnDetached(launch.executable, launch.arguments, launch.folder))
        startFailed(why);
}

}  // namespace fern
