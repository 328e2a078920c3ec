// SPDX-License-Identifier: GPL-3.0-or-later
// The longest stall of the event loop while the graphic viewer shows a 24-megapixel JPEG
// (6000 x 4000): a click on it in the file list with the actual-size view on, until the full
// picture is decoded and painted. A stall is the longest stretch in which the window could
// not answer: the click's own handling, or any one turn of the event loop after it.
// Goal: no stall over 100 ms. The time per iteration is the wait for the full picture.
// The second benchmark zooms the same picture out, which reduces all of its pixels.

#include "benchsupport.h"
#include "explorerwindows.h"
#include "filelistbox.h"
#include "form1.h"
#include "picturecanvas.h"
#include "settingsstore.h"
#include "startup.h"
#include "viewers.h"
#include "windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <algorithm>

using namespace fern;

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

Form1* formOnPhoto()
{
    static Form1* form = nullptr;
    if (!form) {
        QFile f(scratch().filePath("photo.jpg"));
        f.open(QIODevice::WriteOnly);
        f.write(fern::bench::encodeJpeg(fern::bench::makePlasmaImage(6000, 4000)));
        f.close();
        useSettingsFile(scratch().filePath("settings.ini"));
        QDir::setCurrent(scratch().path());
        registerExplorerWindows();
        form = showMainWindow();
        form->file1->refresh();
        form->file1->setListIndex(0);
        form->File1_Click();
        form->action(QStringLiteral("mnuFilepreview"))->trigger();  // the viewer on
    }
    return form;
}

void BM_ViewerStallOn24MegapixelJpeg(benchmark::State& state)
{
    Form1* form = formOnPhoto();
    auto* viewer = WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform"));
    // The viewer's first full picture, before the measured clicks.
    while (viewer && viewer->decoding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    qint64 worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        form->File1_Click();
        qint64 longest = clock.elapsed();
        viewer = WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform"));
        // A timer ticking every millisecond: the longest gap between two ticks is the
        // longest the window could not answer. A few ticks after the full picture came let
        // it be painted.
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        int after = 0;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longest = std::max(longest, clock.restart());
            if (!(viewer && viewer->decoding()) && ++after > 5)
                loop.quit();
        });
        clock.restart();
        tick.start();
        loop.exec();
        worst = std::max(worst, longest);
    }
    state.counters["longest_stall_ms"] = double(worst);
    state.SetLabel(worst <= 100 ? "within the 100 ms goal" : "over the 100 ms goal");
}

// The longest stall while the same picture, shown in full, is fitted to the window and zoomed
// out a step: the smooth reduction of 24 megapixels must not run on the window's thread. The
// loop runs a second after each command, longer than the reduction takes.
void BM_ViewerStallOnZoomingOut24MegapixelJpeg(benchmark::State& state)
{
    formOnPhoto();
    auto* viewer = WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform"));
    while (viewer && viewer->decoding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    PictureCanvas* canvas = viewer->canvas();
    qint64 worst = 0;
    for (auto _ : state) {
        for (void (PictureCanvas::*command)() : {&PictureCanvas::fitToWindow, &PictureCanvas::zoomOut,
                                                 &PictureCanvas::actualSize}) {
            QElapsedTimer clock;
            clock.start();
            (canvas->*command)();
            qint64 longest = clock.elapsed();
            QEventLoop loop;
            QTimer tick;
            tick.setInterval(1);
            QElapsedTimer running;
            running.start();
            QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
                longest = std::max(longest, clock.restart());
                if (running.elapsed() > 1000)
                    loop.quit();
            });
            clock.restart();
            tick.start();
            loop.exec();
            worst = std::max(worst, longest);
        }
    }
    state.counters["longest_stall_ms"] = double(worst);
    state.SetLabel(worst <= 100 ? "within the 100 ms goal" : "over the 100 ms goal");
}

}  // namespace

BENCHMARK(BM_ViewerStallOn24MegapixelJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ViewerStallOnZoomingOut24MegapixelJpeg)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) { return fern::bench::runBenchmarks<QApplication>(argc, argv); }
