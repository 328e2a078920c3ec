// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inputs and the main function shared by the benchmark programs.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace fern::bench {

// The yardstick of the folder benchmarks: a bare scan of a folder's entries, nothing kept.
inline size_t scanFolderBare(const std::string& folder)
{
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        benchmark::DoNotOptimize(e.path());
        ++n;
    }
    return n;
}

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

// A photograph-like picture: smooth colour fields (a plasma of a few crossing waves) under
// grain, so that it compresses and decodes as camera pictures do. A flat gradient would
// decode several times faster than a photograph and flatter any decoder.
inline QImage makePlasmaImage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = x / 310.0, v = y / 270.0;
            const double a = std::sin(u * 1.7 + std::sin(v * 0.9)) + std::sin(v * 2.3 - u * 0.4);
            const double b = std::sin((u + v) * 1.3) + std::cos(u * 0.6 - v * 1.9);
            noise = noise * 1664525u + 1013904223u;
            const int grain = int((noise >> 24) % 41) - 20;
            auto channel = [&](double f) { return std::clamp(int(128 + 60 * f) + grain, 0, 255); };
            line[x] = qRgb(channel(a), channel(b), channel((a - b) * 0.7));
        }
    }
    return img;
}

inline QByteArray encodeJpeg(const QImage& img, int quality = 85)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "jpeg", quality);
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
