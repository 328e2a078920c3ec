// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the file list (one read of the folder, the pattern, the sort) against a bare
// std::filesystem scan of the same folder, for folders of 1,000 and 100,000 files.
// Goal: the 100,000-file list within 1.3x of the bare scan, printed at the end of the run.
// The folders are made before any timing, under a temporary folder.

#include "benchsupport.h"
#include "boundreport.h"
#include "filepattern.h"
#include "fileservices.h"
#include "folderlisting.h"
#include "nativenames.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// Names as a camera, a scanner and people leave them, in mixed case, with a few folders.
std::string nameOf(int i)
{
    static const char* ext[] = {".bmp", ".gif", ".txt", ".JPG", ".dll", ".ico", ".doc", ".rtf"};
    char name[64];
    switch (i % 4) {
    case 0: std::snprintf(name, sizeof name, "IMG_%05d.JPG", i); break;
    case 1: std::snprintf(name, sizeof name, "photo %d%s", i, ext[i % 8]); break;
    case 2: std::snprintf(name, sizeof name, "Scan_%06d.bmp", i); break;
    default: std::snprintf(name, sizeof name, "file_%06d%s", i, ext[i % 8]); break;
    }
    return name;
}

const std::string& folderOf(int files)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    static std::map<int, std::string> paths;
    auto it = paths.find(files);
    if (it != paths.end())
        return it->second;
    auto dir = std::make_unique<QTemporaryDir>();
    const std::string path = fern::nativeName(dir->path()).toStdString();
    for (int i = 0; i < files; ++i) {
        const int fd = ::open((path + '/' + nameOf(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    for (int i = 0; i < files / 1000; ++i)
        ::mkdir((path + "/Folder " + std::to_string(i)).c_str(), 0755);
    dirs[files] = std::move(dir);
    return paths[files] = path;
}

QString qFolderOf(int files) { return fern::fromNativeName(folderOf(files).c_str(), qsizetype(folderOf(files).size())); }

void BM_BareDirectoryScan(benchmark::State& state)
{
    const std::string folder = folderOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::bench::scanFolderBare(folder));
}

// What the file list is filled with on a folder change: the folder read once, its files
// that match the pattern, sorted.
void BM_FileListAllFiles(benchmark::State& state)
{
    const QString folder = qFolderOf(int(state.range(0)));
    fern::FilePattern all;
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::FolderListing(folder).files(all));
}

void BM_FileListPattern(benchmark::State& state)
{
    const QString folder = qFolderOf(int(state.range(0)));
    fern::FilePattern some(QStringLiteral(";*.BMP;*.GIF;*.JPG;*.sys;*.ttf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::FolderListing(folder).files(some));
}

// The same as a list of strings, as listFiles gives it to callers other than the list.
void BM_ListFilesAsStrings(benchmark::State& state)
{
    const QString folder = qFolderOf(int(state.range(0)));
    fern::FilePattern all;
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::listFiles(folder, all));
}

// The parts of a folder change, for finding where the time goes: the read alone, then
// the sorted file list cut from it.
void BM_FolderReadAlone(benchmark::State& state)
{
    const QString folder = qFolderOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::FolderListing(folder));
}

void BM_SortedFilesAlone(benchmark::State& state)
{
    const fern::FolderListing listing(qFolderOf(int(state.range(0))));
    fern::FilePattern all;
    for (auto _ : state)
        benchmark::DoNotOptimize(listing.files(all));
}

}  // namespace

BENCHMARK(BM_BareDirectoryScan)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListAllFiles)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListPattern)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFilesAsStrings)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderReadAlone)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedFilesAlone)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fern::bench::runWithBounds({
        {"BM_FileListAllFiles/100000", {"BM_BareDirectoryScan/100000"}, 1.3, "file list of 100,000 files against a bare scan"},
        {"BM_FileListPattern/100000", {"BM_BareDirectoryScan/100000"}, 1.3, "the same with a pattern against a bare scan"},
    });
    return 0;
}
