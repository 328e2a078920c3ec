// SPDX-License-Identifier: GPL-3.0-or-later
// The amplification files of tests/app/tst_amplification, run per process by the real programs
// as the test runs them: wall time of each run (the benchmark's time), with its processor time
// and peak resident memory beside it. The test bounds processor time (2 s, 10 s under the
// sanitizers) and memory (256 MB); the wall time, which grows with whatever else loads the
// machine, is reported here only.
//
// Each run is started by measure_run, whose wait4 gives the child's own peak and times.

#include "../tests/app/amplificationcases.h"
#include "measuredrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace fern;
namespace amp = fern::test::amplification;

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

bench::MeasuredRun measure(const QStringList& command)
{
    std::vector<std::string> args;
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a).toStdString());
    return bench::measureRun(MEASURE_RUN_BIN, args);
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
        const bench::MeasuredRun m = measure(command);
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
