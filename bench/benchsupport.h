#pragma once
// Inputs and the main function shared by the benchmark programs.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace fern::bench {

// A photograph-like JPEG: a gradient with coloured squares, so that it compresses as
// real pictures do rather than to almost nothing.
inline QByteArray makePhotoJpeg(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 200; ++i)
        p.fillRect(QRect((i * 97) % (width - 100), (i * 61) % (height - 100), 100, 100),
                   QColor::fromHsv(i % 360, 200, 200));
    p.end();
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "jpeg", 85);
    return out;
}

// Runs the registered benchmarks inside an application of type App, without a display.
template <typename App>
int runBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

}  // namespace fern::bench
