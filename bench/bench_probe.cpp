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
#include "measuredrun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <string>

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
    if (bench::measureRun(MEASURE_RUN_BIN, command).exitStatus != 0) {  // once untimed: warms the file cache and proves it works
        state.SkipWithError("the probe failed");
        return;
    }
    double total = 0;
    long peakKb = 0;
    for (auto _ : state) {
        const bench::MeasuredRun m = bench::measureRun(MEASURE_RUN_BIN, command);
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
