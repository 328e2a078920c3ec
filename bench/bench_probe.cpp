// SPDX-License-Identifier: GPL-3.0-or-later
// `fernscope-icons probe` per process, as a user or script runs it: wall time and peak
// resident memory of each run of the real, installed-beside programs, for a 6000 x 4000
// 24-bit BMP (72 MB) and a 6000 x 4000 photograph-like JPEG (a plasma under grain), both
// made once in a temporary folder before anything is timed. Goal for the probe from headers:
// under 20 ms and under 20 MB for either file. `probe --decode` (the whole picture decoded,
// as every probe did before) runs beside it for comparison; it has no bound.
//
// Each run is started by measure_run, whose wait4 gives the child's own peak: started from
// this process the child's peak would count this process's memory too.

#include "benchsupport.h"
#include "fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace fern;

namespace {

constexpr double kBoundMs = 20.0;
constexpr double kBoundMb = 20.0;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString input(const std::string& kind)
{
    const QString path = scratch().filePath(QString::fromStdString("plasma." + kind));
    if (!QFile::exists(path)) {
        const QImage picture = bench::makePlasmaImage(6000, 4000);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(kind == "bmp" ? test::makeBmp(picture, 24) : bench::encodeJpeg(picture));
    }
    return path;
}

struct Measured {
    double seconds = 0;
    long peakKb = 0;
    int exitStatus = -1;
};

// One run of the command through measure_run; exitStatus -1 when it could not be measured.
Measured measure(const std::vector<std::string>& command)
{
    std::vector<std::string> args{MEASURE_RUN_BIN};
    args.insert(args.end(), command.begin(), command.end());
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
    long long ns = 0;
    Measured m;
    if (std::sscanf(text.c_str(), "%lld %ld %d", &ns, &m.peakKb, &m.exitStatus) != 3)
        return {};
    m.seconds = double(ns) / 1e9;
    return m;
}

struct Row {
    double meanMs = 0, peakMb = 0;
};
std::map<std::string, Row> rows;

void probe(benchmark::State& state, const std::string& kind, bool decode)
{
    std::vector<std::string> command{FERNSCOPE_ICONS_BIN, "probe"};
    if (decode)
        command.push_back("--decode");
    command.push_back(input(kind).toStdString());
    if (measure(command).exitStatus != 0) {  // once untimed: warms the file cache and proves it works
        state.SkipWithError("the probe failed");
        return;
    }
    double total = 0;
    long peakKb = 0;
    for (auto _ : state) {
        const Measured m = measure(command);
        if (m.exitStatus != 0) {
            state.SkipWithError("the probe failed");
            return;
        }
        state.SetIterationTime(m.seconds);
        total += m.seconds;
        peakKb = std::max(peakKb, m.peakKb);
    }
    const Row row{total * 1000.0 / double(state.iterations()), double(peakKb) / 1024.0};
    rows[(decode ? "decode " : "") + kind] = row;
    state.counters["peak_MB"] = row.peakMb;
}

void registerAll()
{
    for (const std::string kind : {"bmp", "jpeg"})
        for (bool decode : {false, true})
            benchmark::RegisterBenchmark(("probe" + std::string(decode ? " --decode/" : "/") + kind).c_str(),
                                         [kind, decode](benchmark::State& s) { probe(s, kind, decode); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    input("bmp");  // made before anything is timed
    input("jpeg");
    registerAll();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    for (const std::string kind : {"bmp", "jpeg"}) {
        if (!rows.count(kind))
            continue;
        const Row& r = rows[kind];
        const char* what = kind == "bmp" ? "a 6000 x 4000 24-bit BMP" : "a 6000 x 4000 JPEG";
        std::printf("probe of %s: %.1f ms per process, %.2fx the bound of %.0f ms; peak %.1f MB, %.2fx the bound of "
                    "%.0f MB: %s\n",
                    what, r.meanMs, r.meanMs / kBoundMs, kBoundMs, r.peakMb, r.peakMb / kBoundMb, kBoundMb,
                    r.meanMs < kBoundMs && r.peakMb < kBoundMb ? "met" : "MISSED");
        if (rows.count("decode " + kind)) {
            const Row& d = rows["decode " + kind];
            std::printf("  with --decode (no bound): %.1f ms, peak %.1f MB\n", d.meanMs, d.peakMb);
        }
    }
    ::benchmark::Shutdown();
    return 0;
}
