// SPDX-License-Identifier: GPL-3.0-or-later
// A 256 px preview of a 6000 x 4000 24-bit BMP (72 MB) in-process, against a full decode of
// the same file in the same run. Goals: at least 5x faster than the full decode, and the
// preview's peak memory under 32 MB. The input is a photograph-like picture (a plasma under
// grain), made once before any timing, in a temporary folder.
//
// Peak memory is the growth of the process's peak resident set while one preview is made:
// the peak is reset first (clear_refs), so the pages of the mapped file the preview touches
// count as well as what it allocates.

#include "benchsupport.h"
#include "fixtures.h"
#include "picture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>

using namespace fern;

namespace {

constexpr double kSpeedBound = 5.0;   // full decode time / preview time, at least
constexpr double kMemoryBoundMb = 32.0;  // the preview's peak, below
constexpr int kSide = 256;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString bigBmp()
{
    const QString path = scratch().filePath(QStringLiteral("plasma.bmp"));
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(test::makeBmp(bench::makePlasmaImage(6000, 4000), 24));
    }
    return path;
}

// kB from /proc/self/status.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// How far the peak resident set rises above the current one while work runs; -1 when the
// peak cannot be reset.
double peakGrowthMb(const std::function<void()>& work)
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        if (!reset.flush())
            return -1;
    }
    const long before = statusKb("VmRSS");
    work();
    const long peak = statusKb("VmHWM");
    return (peak - before) / 1024.0;
}

std::map<std::string, double> secondsPerRun, peakMb;

void decode(benchmark::State& state, const std::string& name, QSize previewSize)
{
    const QString path = bigBmp();
    QSize shown;
    peakMb[name] = peakGrowthMb([&] { shown = loadPicture(path, previewSize).bitmap().size(); });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPicture(path, previewSize));
    secondsPerRun[name] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          double(state.iterations());
    state.counters["peak_MB"] = peakMb[name];
    state.SetLabel(QStringLiteral("%1 x %2 image").arg(shown.width()).arg(shown.height()).toStdString());
}

void BM_FullDecode(benchmark::State& state) { decode(state, "full", QSize()); }
void BM_Preview256(benchmark::State& state) { decode(state, "preview", QSize(kSide, kSide)); }

}  // namespace

BENCHMARK(BM_FullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Preview256)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    bigBmp();  // made before anything is timed
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    if (secondsPerRun.count("full") && secondsPerRun.count("preview")) {
        const double ratio = secondsPerRun["full"] / secondsPerRun["preview"];
        std::printf("preview of a 6000 x 4000 24-bit BMP at %d px: %.1fx faster than the full decode "
                    "(bound: at least %.0fx) %s\n",
                    kSide, ratio, kSpeedBound, ratio >= kSpeedBound ? "met" : "MISSED");
        const double mb = peakMb["preview"];
        std::printf("preview peak memory: %.1f MB (bound: under %.0f MB; the full decode's: %.1f MB) %s\n", mb,
                    kMemoryBoundMb, peakMb["full"], mb >= 0 && mb < kMemoryBoundMb ? "met" : "MISSED");
    }
    ::benchmark::Shutdown();
    return 0;
}
