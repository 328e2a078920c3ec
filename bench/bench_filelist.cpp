// Filling the file list (scan, pattern filter, sort) against a bare directory scan of the
// same folder, for folders of 1,000 and 100,000 files. Goal: within 2x of the bare scan.

#include "filepattern.h"
#include "fileservices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

const QString& folderOf(int files)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    static std::map<int, QString> paths;
    auto it = paths.find(files);
    if (it != paths.end())
        return it->second;
    auto dir = std::make_unique<QTemporaryDir>();
    static const char* ext[] = {".bmp", ".gif", ".txt", ".JPG", ".dll", ".ico", ".doc", ".rtf"};
    for (int i = 0; i < files; ++i) {
        std::ofstream(QFile::encodeName(dir->filePath(QStringLiteral("file_%1%2").arg(i, 6, 10, QChar(u'0')).arg(QLatin1String(ext[i % 8])))).constData());
    }
    QString path = dir->path();
    dirs[files] = std::move(dir);
    return paths[files] = path;
}

void BM_BareDirectoryScan(benchmark::State& state)
{
    const std::string folder = QFile::encodeName(folderOf(int(state.range(0)))).toStdString();
    for (auto _ : state) {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            benchmark::DoNotOptimize(e.path());
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_FileListAllFiles(benchmark::State& state)
{
    const QString folder = folderOf(int(state.range(0)));
    fern::FilePattern all;
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::listFiles(folder, all));
}

void BM_FileListPattern(benchmark::State& state)
{
    const QString folder = folderOf(int(state.range(0)));
    fern::FilePattern some(QStringLiteral(";*.BMP;*.GIF;*.JPG;*.sys;*.ttf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::listFiles(folder, some));
}

}  // namespace

BENCHMARK(BM_BareDirectoryScan)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListAllFiles)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListPattern)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
