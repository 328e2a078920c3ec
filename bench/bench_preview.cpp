// SPDX-License-Identifier: GPL-3.0-or-later
// The preview in-process, each case beside its bound in the same run:
// - the dispatch of a click on a 6000 x 4000 JPEG against the reduced-scale decode alone
//   (goal: within 2x);
// - load_txtfile of a 5 MB text and a 5 MB RTF file against reading the same bytes (for RTF
//   both until it is first shown and until the whole document is in the box);
// - a 5 MB RTF of one long table until it is all in the box, against the same size of
//   paragraphs.

#include "benchsupport.h"
#include "explorerwindows.h"
#include "filelistbox.h"
#include "fixtures.h"
#include "form1.h"
#include "picture.h"
#include "richtextbox.h"
#include "screenmetrics.h"
#include "settingsstore.h"
#include "startup.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace fern;

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeOnce(const QString& name, const std::function<QByteArray()>& make)
{
    const QString path = scratch().filePath(name);
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(make());
    }
    return path;
}

QString bigJpeg()
{
    return writeOnce("photo.jpg", [] { return fern::bench::makePhotoJpeg(6000, 4000); });
}

QString bigText()
{
    return writeOnce("five.txt", [] {
        QByteArray line = "The quick brown fox jumps over the lazy dog, 0123456789 times over.\n";
        QByteArray out;
        while (out.size() < 5 * 1000 * 1000)
            out += line;
        return out;
    });
}

QString bigRtf()
{
    return writeOnce("five.rtf", [] {
        QByteArray out = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 ";
        while (out.size() < 5 * 1000 * 1000)
            out += "Plain words, \\b bold words\\b0 , \\i slanted\\i0  and \\cf1 red\\cf0  ones.\\par\n";
        return out + "}";
    });
}

// The same size as one long table of three columns: it should load about as fast as the
// paragraphs of five.rtf.
QString bigRtfTable()
{
    return writeOnce("table.rtf", [] {
        QByteArray out = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
        for (int r = 0; out.size() < 5 * 1000 * 1000; ++r) {
            out += "\\trowd\\trgaph108\\cellx2000\\cellx5000\\cellx9000\\pard\\intbl Row " + QByteArray::number(r) +
                   "\\cell \\b bold words\\b0\\cell plain words in the third cell\\cell\\row\n";
        }
        return out + "\\pard}";
    });
}

Form1* formIn(const QString& file)
{
    static Form1* form = nullptr;
    if (!form) {
        useSettingsFile(scratch().filePath("settings.ini"));
        writesetting("maxpsize", "6");
        QDir::setCurrent(scratch().path());
        registerExplorerWindows();
        form = showMainWindow();
    }
    form->file1->refresh();
    for (int i = 0; i < form->file1->listCount(); ++i)
        if (form->file1->entry(i) == file)
            form->file1->setListIndex(i);
    return form;
}

void BM_DispatchJpeg6000(benchmark::State& state)
{
    bigJpeg();
    Form1* form = formIn("photo.jpg");
    for (auto _ : state)
        form->File1_Click();
}

void BM_ReducedDecodeAlone(benchmark::State& state)
{
    const QString path = bigJpeg();
    Form1* form = formIn("photo.jpg");
    const int side = int(form->previewArea().s / screenMetrics().twipsPerPixel());
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPicture(path, QSize(side, side)));
}

void BM_ReadBytes5MB(benchmark::State& state)
{
    const QString path = state.range(0) ? bigRtf() : bigText();
    for (auto _ : state)
        benchmark::DoNotOptimize(readWholeFile(path));
}

void BM_LoadTxtFile5MB(benchmark::State& state)
{
    const bool rtf = state.range(0);
    const QString name = rtf ? "five.rtf" : "five.txt";
    rtf ? bigRtf() : bigText();
    Form1* form = formIn(name);
    form->picname = scratch().filePath(name);
    form->picfname = name;
    for (auto _ : state) {
        form->load_txtfile();
        QCoreApplication::processEvents();  // the box lays out what it shows
    }
    state.SetLabel(rtf ? "RTF" : "text");
}

// A large RTF document is shown after its first slice and read on between events: this is
// the time until the whole document is in the box.
// Arg 1: the same size of one long table.
void BM_LoadRtf5MBComplete(benchmark::State& state)
{
    const QString name = state.range(0) ? "table.rtf" : "five.rtf";
    state.range(0) ? bigRtfTable() : bigRtf();
    Form1* form = formIn(name);
    form->picname = scratch().filePath(name);
    form->picfname = name;
    for (auto _ : state) {
        form->load_txtfile();
        while (form->text3->isLoading())
            QCoreApplication::processEvents();
    }
    state.SetLabel(state.range(0) ? "table" : "paragraphs");
}

// One press of ">" while browsing a library of 184 icons: must stay well under the key
// repeat interval (about 30 ms) so that holding the key down keeps up.
void BM_StepNextIcon(benchmark::State& state)
{
    writeOnce("icons.dll", [] {
        fern::test::IconGroups groups;
        for (int i = 0; i < 184; ++i)
            groups.push_back({fern::test::icoImage(fern::test::patternImage(32, 32), 32),
                              fern::test::icoImage(fern::test::patternImage(16, 16), 8)});
        return fern::test::makePe(groups, false);
    });
    Form1* form = formIn("icons.dll");
    form->File1_Click();
    for (auto _ : state) {
        form->Command1_Click(1);
        if (form->findChild<QLabel*>("pwidth")->text() == "184")
            form->findChild<QLabel*>("pwidth")->setText("1");
    }
}

}  // namespace

BENCHMARK(BM_StepNextIcon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchJpeg6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedDecodeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes5MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTxtFile5MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRtf5MBComplete)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return fern::bench::runBenchmarks<QApplication>(argc, argv); }
