// SPDX-License-Identifier: GPL-3.0-or-later
// Opening an AVI and showing its first frame, the way the preview does (the decoder opens
// the file, decodes the first frame and the player draws it), against FFmpeg's own decode
// of that first frame alone (open, read the stream's header, decode, no conversion).
// Goal: within 1.5x. The input is made at start with FFmpeg's tool: 320 x 240, 60 frames,
// Microsoft Video 1, the kind of file the animation control was made for.

#include "avidecoder.h"
#include "avifixtures.h"
#include "benchsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace fern;

namespace {

const QString& input()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("bench.avi"));
        QList<QColor> colours;
        for (int i = 0; i < 60; ++i)
            colours << QColor::fromHsv(i * 6, 200, 220);
        if (!fern::test::makeAvi(p, colours, QStringLiteral("msvideo1"), 15, QSize(320, 240)))
            qFatal("ffmpeg could not make the input");
        return p;
    }();
    return path;
}

void BM_OpenAndShowFirstFrame(benchmark::State& state)
{
    QImage screen(400, 400, QImage::Format_RGB32);
    const QString& path = input();  // made once, outside the timing
    for (auto _ : state) {
        AviDecoder avi(path);
        QPainter p(&screen);
        p.drawImage(QPoint(40, 80), avi.frame());
        benchmark::DoNotOptimize(screen.bits());
    }
}
BENCHMARK(BM_OpenAndShowFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_FfmpegFirstFrameOnly(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    const QByteArray name = QFile::encodeName(input());
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0) {
            state.SkipWithError("open");
            return;
        }
        avformat_find_stream_info(format, nullptr);
        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool got = false;
        while (!got && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                got = avcodec_receive_frame(codec, frame) == 0;
            av_packet_unref(packet);
        }
        benchmark::DoNotOptimize(frame->data[0]);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
}
BENCHMARK(BM_FfmpegFirstFrameOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return fern::bench::runBenchmarks<QGuiApplication>(argc, argv); }
