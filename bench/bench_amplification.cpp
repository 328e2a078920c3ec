// SPDX-License-Identifier: GPL-3.0-or-later
// The amplification files of tests/app/tst_amplification, run per process by the real programs
// as the test runs them: wall time of each run (the benchmark's time), with its processor time
// and peak resident memory beside it. The test bounds processor time (2 s, 10 s under the
// sanitizers) and memory (256 MB); the wall time, which grows with whatever else loads the
// machine, is reported here only.
//
// Each run is started by measure_run, whose wait4 gives the child's own peak and times.

#include "../tests/app/amplificationcases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace fern;
namespace amp = fern::test::amplification;

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

struct Measured {
    double seconds = 0, cpuSeconds = 0;
    long peakKb = 0;
    int exitStatus = -1;  // -1 when it could not be measured
};

Measured measure(const QStringList& command)
{
    std::vector<std::string> args{MEASURE_RUN_BIN};
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a).toStdString());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    if (started != 0 || ::waitpid(pid, &status, 0) != pid)
        return {};
    long long ns = 0, cpuNs = 0;
    Measured m;
    if (std::sscanf(text.c_str(), "%lld %ld %d %lld", &ns, &m.peakKb, &m.exitStatus, &cpuNs) != 4)
        return {};
    m.seconds = double(ns) / 1e9;
    m.cpuSeconds = double(cpuNs) / 1e9;
    return m;
}

void run(benchmark::State& state, const amp::Case& c)
{
    const QString out = scratch().filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString file = scratch().filePath(c.file);
    const QStringList command = amp::commandLine(c.command, QStringLiteral(FERNSCOPE_ICONS_BIN),
                                                 QStringLiteral(AMPLIFICATION_CHILD_BIN), file, out);
    // Once untimed: warms the file cache and proves the run ends as the test expects.
    if (measure(command).exitStatus != c.exitCode) {
        state.SkipWithError("the run did not end as expected");
        return;
    }
    double cpu = 0;
    long peakKb = 0;
    for (auto _ : state) {
        const Measured m = measure(command);
        if (m.exitStatus != c.exitCode) {
            state.SkipWithError("the run did not end as expected");
            return;
        }
        state.SetIterationTime(m.seconds);
        cpu += m.cpuSeconds;
        peakKb = std::max(peakKb, m.peakKb);
    }
    state.counters["cpu_ms"] = cpu * 1000.0 / double(state.iterations());
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const std::vector<amp::Case> cases = amp::cases();
    for (const amp::Case& c : cases) {
        // Every file is made before anything is timed.
        const QString path = scratch().filePath(c.file);
        if (!QFile::exists(path))
            test::writeFixture(scratch().path(), c.file, amp::fixture(c.file));
        benchmark::RegisterBenchmark(c.tag, [c](benchmark::State& s) { run(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
