// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnails per process, as a file manager makes them: `fernscope-icons thumbnail` against
// libvips' `vipsthumbnail` and ImageMagick's `convert -thumbnail`, each writing a 256 px PNG
// of a 6000 x 4000 photograph-like JPEG and of the same picture as a 72 MB 24-bit BMP.
// Goal: ours faster than both on each input. A tool that is not installed is skipped.

#include "benchsupport.h"
#include "fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace fern;

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The inputs, made once: the JPEG from a painted picture, the BMP from the JPEG's pixels.
QString input(const char* kind)
{
    const QString jpeg = scratch().filePath(QStringLiteral("photo.jpg"));
    if (!QFile::exists(jpeg)) {
        QFile f(jpeg);
        f.open(QIODevice::WriteOnly);
        f.write(bench::makePhotoJpeg(6000, 4000));
    }
    if (QByteArray(kind) == "jpeg")
        return jpeg;
    const QString bmp = scratch().filePath(QStringLiteral("photo.bmp"));
    if (!QFile::exists(bmp)) {
        QFile f(bmp);
        f.open(QIODevice::WriteOnly);
        f.write(test::makeBmp(QImage(jpeg).convertToFormat(QImage::Format_RGB32), 24));
    }
    return bmp;
}

// Runs a program to its end with its output discarded; false when it cannot start or fails.
bool runProgram(const QStringList& command)
{
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using CommandFor = QStringList (*)(const QString& in, const QString& out);

void thumbnail(benchmark::State& state, const char* program, CommandFor command, const char* kind)
{
    if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty() && !QFile::exists(program)) {
        state.SkipWithError("not installed");
        return;
    }
    const QString in = input(kind);
    const QString out = scratch().filePath(QStringLiteral("thumb-%1.png").arg(QString::fromLatin1(kind)));
    const QStringList cmd = command(in, out);
    if (!runProgram(cmd)) {  // once untimed: warms the file cache and proves it works
        state.SkipWithError("the program failed");
        return;
    }
    for (auto _ : state) {
        if (!runProgram(cmd)) {
            state.SkipWithError("the program failed");
            return;
        }
    }
}

QStringList ours(const QString& in, const QString& out)
{
    return {QStringLiteral(FERNSCOPE_ICONS_BIN), QStringLiteral("thumbnail"), in, out, QStringLiteral("256")};
}
QStringList vips(const QString& in, const QString& out)
{
    return {QStringLiteral("vipsthumbnail"), in, QStringLiteral("-s"), QStringLiteral("256"), QStringLiteral("-o"), out};
}
QStringList magick(const QString& in, const QString& out)
{
    return {QStringLiteral("convert"), in, QStringLiteral("-thumbnail"), QStringLiteral("256x256"), out};
}

void registerAll()
{
    for (const char* kind : {"jpeg", "bmp"}) {
        const std::string k(kind);
        benchmark::RegisterBenchmark(("thumbnail/" + k + "/fernscope-icons").c_str(), thumbnail, FERNSCOPE_ICONS_BIN,
                                     ours, kind)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        benchmark::RegisterBenchmark(("thumbnail/" + k + "/vipsthumbnail").c_str(), thumbnail, "vipsthumbnail", vips,
                                     kind)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        benchmark::RegisterBenchmark(("thumbnail/" + k + "/convert").c_str(), thumbnail, "convert", magick, kind)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    registerAll();
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
