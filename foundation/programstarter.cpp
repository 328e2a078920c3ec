#include "programstarter.h"

#include "apperror.h"

#include "nativenames.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fern {

namespace {
ProgramStarter* installed = nullptr;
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
bool isExecutableFile(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), X_OK) == 0;
}

// The program of that bare name on the PATH, with its bytes as the PATH holds them. Empty
// entries (which mean the current folder) are skipped: a bare name never means a file in
// whatever folder the process happens to be in.
QByteArray findOnPath(const QByteArray& name)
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

QList<QByteArray> nativeNames(const QStringList& names)
{
    QList<QByteArray> out;
    out.reserve(names.size());
    for (const QString& n : names)
        out << nativeName(n);
    return out;
}
}  // namespace

void ProcessStarter::start(const ProgramCall& call)
{
    const QByteArray folder = nativeName(call.workingDirectory);
    QByteArray program = nativeName(call.program);
    if (!program.contains('/')) {
        // "write" on the PATH is the terminal tool that messages other users, never an editor.
        const bool messagingTool = call.program.toLower() == u"write" || call.program.toLower() == u"write.exe";
        QByteArray found = messagingTool ? QByteArray() : findOnPath(program);
        if (found.isEmpty() && isStockProgramName(call.program) && !call.arguments.isEmpty()) {
            // The settings of a fresh install name the original desktop's own editors; here
            // the desktop's opener hands the file (always the last argument) to its editor.
            const QByteArray opener = findOnPath("xdg-open");
            if (opener.isEmpty())
                throw AppError(err::FileNotFound);
            if (const int why = spawnDetached(opener, {nativeName(call.arguments.back())}, folder))
                startFailed(why);
            return;
        }
        if (found.isEmpty())
            throw AppError(err::FileNotFound);
        program = found;
    } else {
        // A relative path ("./tool", "bin/tool") names a file in the program's own working
        // folder, not in ours.
        if (!program.startsWith('/') && !folder.isEmpty())
            program = folder + '/' + program;
        struct stat st {};
        if (::stat(program.constData(), &st) != 0)
            throw AppError(err::FileNotFound);
        if (!S_ISREG(st.st_mode) || ::access(program.constData(), X_OK) != 0)
            throw AppError(err::PermissionDenied);
    }
    if (const int why = spawnDetached(program, nativeNames(call.arguments), folder))
        startFailed(why);
}

}  // namespace fern
