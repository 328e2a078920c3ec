// SPDX-License-Identifier: GPL-3.0-or-later
// An animated GIF of 2,000 frames of 500 x 500 pixels: the time to its first frame and the
// memory of playing a whole pass, ours (AnimatedPicture: one frame decoded at a time) against
// Qt's QMovie on the same file, in one run. Memory is the peak resident size of a child
// process that opens the file and plays every frame, reported as counters; the child of the
// baseline only opens the file, so the difference is what the frames cost.

#include "animatedpicture.h"
#include "benchsupport.h"
#include "gifwriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QMovie>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {

constexpr int kFrames = 2000;

const QString& input()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QVector<QRgb> colours = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
        std::vector<GifFrame> frames;
        frames.push_back(solidGifFrame(QRect(0, 0, 500, 500), 0, 4));
        for (int i = 1; i < kFrames; ++i)
            frames.push_back(solidGifFrame(QRect((i * 37) % 460, (i * 53) % 460, 40, 40), i % 4, 4));
        const QString p = dir.filePath(QStringLiteral("long.gif"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeGif(QSize(500, 500), colours, frames, 0)) < 0)
            qFatal("cannot write the input");
        return p;
    }();
    return path;
}

// Peak resident megabytes of a child that runs body; -1 when body failed.
long childPeakMb(const std::function<bool()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body() ? 0 : 1);
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss / 1024 : -1;
}

bool playOurs(int frames)
{
    AnimatedPicture a(input());
    for (int i = 1; i < frames; ++i)
        if (!a.advance())
            return false;
    return a.isValid();
}

bool playQMovie(int frames)
{
    QMovie m(input());
    for (int i = 0; i < frames; ++i)
        if (!m.jumpToNextFrame())
            return false;
    return !m.currentImage().isNull();
}

void reportMemory(benchmark::State& state, const std::function<bool(int)>& play)
{
    const long opened = childPeakMb([&] { return play(1); });
    const long played = childPeakMb([&] { return play(kFrames); });
    if (opened < 0 || played < 0)
        state.SkipWithError("the child could not play the file");
    state.counters["first_frame_peak_MB"] = double(opened);
    state.counters["whole_pass_peak_MB"] = double(played);
}

void BM_AnimatedPictureFirstFrame(benchmark::State& state)
{
    const QString& path = input();  // made once, outside the timing
    for (auto _ : state) {
        const bool animated = AnimatedPicture::isAnimation(path);
        AnimatedPicture a(path);
        benchmark::DoNotOptimize(animated);
        benchmark::DoNotOptimize(a.frame().constBits());
    }
    reportMemory(state, playOurs);
}
BENCHMARK(BM_AnimatedPictureFirstFrame)->Unit(benchmark::kMillisecond);

void BM_QMovieFirstFrame(benchmark::State& state)
{
    const QString& path = input();
    for (auto _ : state) {
        QMovie m(path);
        m.jumpToNextFrame();
        benchmark::DoNotOptimize(m.currentImage().constBits());
    }
    reportMemory(state, playQMovie);
}
BENCHMARK(BM_QMovieFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return fern::bench::runBenchmarks<QGuiApplication>(argc, argv); }
