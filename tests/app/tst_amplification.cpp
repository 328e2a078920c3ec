// SPDX-License-Identifier: GPL-3.0-or-later
// Small files that claim or hold far more than they show: each is listed, extracted, probed or
// drawn by the real programs in a child process, and must end within 2 s of processor time and
// 256 MB on a debug build (more under the sanitizers, which slow everything and keep freed
// memory). Processor time, not wall time, is bounded: it does not grow when other work loads
// the machine. The wall time of each run is in bench/bench_amplification.

#include "amplificationcases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fern::test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kCpuMilliseconds = 10000;
constexpr long kMegabytes = 1024;
constexpr bool kSanitized = true;
#else
constexpr long kCpuMilliseconds = 2000;
constexpr long kMegabytes = 256;
constexpr bool kSanitized = false;
#endif
// A child that spins past this much processor time is stopped by the kernel (SIGXCPU, then
// SIGKILL a little later); one that blocks is stopped after kGiveUpSeconds of wall time, far
// beyond any loaded machine's slowness: both only end a hang.
constexpr rlim_t kCpuLimitSeconds = rlim_t(kCpuMilliseconds / 1000) * 3;
constexpr int kGiveUpSeconds = kSanitized ? 300 : 60;

struct Outcome {
    int exitCode = -1;  // -1 when it did not exit by itself
    int signal = 0;     // the signal that ended it, if one did
    QByteArray output;  // standard output and error
    long cpuMilliseconds = 0;  // user and system time of the child
    long peakMegabytes = 0;
};

long milliseconds(const timeval& t) { return long(t.tv_sec) * 1000 + long(t.tv_usec) / 1000; }

// Runs argv with its output in a file. Its address space is capped (not under the sanitizers,
// which reserve terabytes) so that a run-away cannot take the machine down with it.
Outcome runChild(const QStringList& args)
{
    QTemporaryFile outFile;
    if (!outFile.open())
        qFatal("no temporary file");
    std::vector<QByteArray> encoded;
    for (const QString& a : args)
        encoded.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int outFd = outFile.handle();

    const time_t giveUp = std::time(nullptr) + kGiveUpSeconds;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outFd, 1);
        ::dup2(outFd, 2);
        if (!kSanitized) {
            struct rlimit cap = {rlim_t(4) << 30, rlim_t(4) << 30};
            ::setrlimit(RLIMIT_AS, &cap);
        }
        struct rlimit cpu = {kCpuLimitSeconds, kCpuLimitSeconds + 5};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome o;
    int status = 0;
    struct rusage usage {};
    bool killed = false;
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (!killed && std::time(nullptr) > giveUp) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        ::usleep(2000);
    }
    o.cpuMilliseconds = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    o.peakMegabytes = usage.ru_maxrss / 1024;
    if (WIFEXITED(status))
        o.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        o.signal = WTERMSIG(status);
    QFile read(outFile.fileName());
    if (read.open(QIODevice::ReadOnly))
        o.output = read.readAll();
    if (o.signal)
        o.output += QStringLiteral("\n[ended by signal %1%2]").arg(o.signal).arg(killed ? ", a hang" : "").toUtf8();
    return o;
}

}  // namespace

class TestAmplification : public QObject {
    Q_OBJECT
    QTemporaryDir files;
    QString outputDir;

private slots:
    void initTestCase()
    {
        QVERIFY(files.isValid());
        // Extraction writes each file durably; on a memory file system that costs nothing,
        // so what is measured is the reading and decoding.
        outputDir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fernscope-amplification-%1")
                                                                      .arg(QCoreApplication::applicationPid())
                                                                : files.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(outputDir));
    }
    void cleanupTestCase() { QDir(outputDir).removeRecursively(); }

    void endsFastAndSmall_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        for (const amplification::Case& c : amplification::cases())
            QTest::newRow(c.tag) << c.file << c.command << c.exitCode << c.expected;
    }
    void endsFastAndSmall()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, command);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        // Made here and let go before the child starts: the child's peak counts what this
        // process holds when it forks.
        const QString file = writeFixture(files.path(), name, amplification::fixture(name));
        const Outcome o = runChild(amplification::commandLine(command, QStringLiteral(FERNSCOPE_ICONS_BIN),
                                                              QStringLiteral(AMPLIFICATION_CHILD_BIN), file,
                                                              outputDir));
        qInfo("%s: %ld ms of processor time, %ld MB", QTest::currentDataTag(), o.cpuMilliseconds, o.peakMegabytes);
        QVERIFY2(o.exitCode == exitCode, o.output.right(2000).constData());
        QVERIFY2(QString::fromLocal8Bit(o.output).contains(expected), o.output.right(2000).constData());
        QVERIFY2(o.cpuMilliseconds < kCpuMilliseconds,
                 qPrintable(QStringLiteral("%1 ms of processor time").arg(o.cpuMilliseconds)));
        QVERIFY2(o.peakMegabytes < kMegabytes, qPrintable(QStringLiteral("%1 MB").arg(o.peakMegabytes)));
    }
};

QTEST_GUILESS_MAIN(TestAmplification)
#include "tst_amplification.moc"
