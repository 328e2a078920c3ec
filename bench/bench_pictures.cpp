// SPDX-License-Identifier: GPL-3.0-or-later
// The picture engine in-process, each case beside its bound in the same run:
// - icon count of a PE file: 1 MB against 200 MB (goal: within 1.5x; only the directory is read);
// - extracting and drawing one 32 x 32 icon;
// - a 6000 x 4000 JPEG decoded for a 300 px preview against a full decode (goal: 4x faster);
// - flood fill and a raster operation on a 256 x 256 surface;
// - playing a metafile for a 300 px preview.

#include "benchsupport.h"
#include "fixtures.h"
#include "metafixtures.h"
#include "iconfile.h"
#include "iconhandles.h"
#include "picture.h"
#include "rasterops.h"
#include "surface.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace fern;
using namespace fern::test;

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

IconGroups sampleGroups(int n)
{
    IconGroups groups;
    for (int i = 0; i < n; ++i) {
        QImage img = patternImage(32, 32);
        img.setPixel(1, 1, qRgb(i, 0, 0));
        groups.push_back({icoImage(img, 32), icoImage(patternImage(16, 16), 8)});
    }
    return groups;
}

// A PE with 184 icon groups followed by padding up to the size asked for.
QString peOfSize(qint64 bytes)
{
    const QString path = scratch().filePath(QStringLiteral("pe-%1.dll").arg(bytes));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray pe = makePe(sampleGroups(184), false);
    f.write(pe);
    QByteArray chunk(1 << 20, '\x5A');
    for (qint64 left = bytes - pe.size(); left > 0; left -= chunk.size())
        f.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    return path;
}

void BM_IconCountPe(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(peOfSize(state.range(0) << 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExtractIconA(0, path, -1));
    state.SetLabel(std::to_string(state.range(0)) + " MB file");
}

void BM_ExtractAndDrawIcon(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(peOfSize(1 << 20));
    Surface box(QSize(32, 32), 0xFF00FF);
    int i = 0;
    for (auto _ : state) {
        HICON h = ExtractIconA(0, path, i++ % 184);
        DrawIconEx(box, 0, 0, h, 32, 32, 0, 0, DI_NORMAL);
        DestroyIcon(h);
    }
}

const QByteArray& bigJpeg()
{
    static QByteArray jpeg = fern::bench::makePhotoJpeg(6000, 4000);
    return jpeg;
}

void BM_JpegFullDecode(benchmark::State& state)
{
    const QByteArray& jpeg = bigJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePicture(jpeg));
}

void BM_JpegPreviewDecode300(benchmark::State& state)
{
    const QByteArray& jpeg = bigJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePicture(jpeg, QSize(300, 300)));
}

void BM_FloodFill256(benchmark::State& state)
{
    Surface s(QSize(256, 256), 0xFFFFFF);
    s.foreColor = 0;
    for (int i = 0; i < 256; i += 16)
        s.line(QPoint(i, 0), QPoint(255 - i, 255));
    QRgb colours[2] = {0xFFFFFF, 0x00FF00};
    int k = 0;
    for (auto _ : state) {
        s.fillColor = colours[(k + 1) % 2];
        s.floodFillSurface(QPoint(255, 0), colours[k % 2]);
        ++k;
    }
}

void BM_RasterOp256(benchmark::State& state)
{
    Surface src(QSize(256, 256), 0x123456), dst(QSize(256, 256), 0xABCDEF);
    for (auto _ : state)
        StretchBlt(dst, 0, 0, 256, 256, src, 0, 0, 256, 256, rop::SrcInvert);
}

void BM_MetafilePlay300(benchmark::State& state)
{
    Picture p = decodePicture(makeBusyWmf(2000));
    QImage out(300, 200, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&out);
        p.draw(painter, QRectF(0, 0, 300, 200));
    }
    state.SetLabel("2000 shapes, 40 texts");
}

}  // namespace

BENCHMARK(BM_IconCountPe)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractAndDrawIcon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JpegFullDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegPreviewDecode300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFill256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterOp256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetafilePlay300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return fern::bench::runBenchmarks<QGuiApplication>(argc, argv); }
