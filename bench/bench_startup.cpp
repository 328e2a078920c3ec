// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main window in a folder of 100,000 files, until the window is mapped with
// its file list filled, against the same start in an empty folder plus one bare scan of the
// big folder. Goal: within 1.3x, printed at the end of the run. The folders are made before
// any timing, under a temporary folder.

#include "benchsupport.h"
#include "boundreport.h"
#include "explorerwindows.h"
#include "filelistbox.h"
#include "form1.h"
#include "nativenames.h"
#include "settingsstore.h"
#include "startup.h"
#include "windowregistry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace fern;

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A folder of files named as cameras and people name them; "empty" has none.
QString folderOf(int files)
{
    const QString path = scratch().filePath(QStringLiteral("files-%1").arg(files));
    if (QDir(path).exists())
        return path;
    QDir().mkpath(path);
    const std::string native = nativeName(path).toStdString();
    for (int i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, i % 2 ? "IMG_%05d.JPG" : "photo %d.bmp", i);
        const int fd = ::open((native + '/' + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    return path;
}

void BM_BareDirectoryScan(benchmark::State& state)
{
    const std::string folder = nativeName(folderOf(int(state.range(0)))).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(fern::bench::scanFolderBare(folder));
}

// From nothing to the main window mapped, its lists filled, as main starts it.
void BM_StartUp(benchmark::State& state)
{
    static bool once = [] {
        useSettingsFile(scratch().filePath(QStringLiteral("settings.ini")));
        registerExplorerWindows();
        return true;
    }();
    (void)once;
    const int files = int(state.range(0));
    setCurrentFolder(folderOf(files));
    for (auto _ : state) {
        Form1* form = showMainWindow();
        while (!form->windowHandle() || !form->windowHandle()->isExposed())
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (form->file1->listCount() != files) {
            state.SkipWithError("the file list is not filled");
            break;
        }
        for (const char* w : {"Form1", "txtform", "picform", "picformmdi"})
            WindowRegistry::instance().unload(QString::fromLatin1(w));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BareDirectoryScan)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns of size hints at every start; the table is what counts.
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false;default.warning=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::runWithBounds({
        {"BM_StartUp/100000/real_time", {"BM_StartUp/0/real_time", "BM_BareDirectoryScan/100000"}, 1.3,
         "start-up in 100,000 files against an empty folder's plus a bare scan"},
    });
    return 0;
}
