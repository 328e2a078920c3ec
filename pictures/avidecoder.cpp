// SPDX-License-Identifier: GPL-3.0-or-later
#include "avidecoder.h"

#include "apperror.h"
#include "nativenames.h"
#include "posixfile.h"

#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace fern {

namespace {
constexpr int kMaxSide = 16384;  // larger frames are not animations a preview can show
// The decoder allocates a frame as its own header declares it, before a pixel is known to be
// there: 16000 x 16000 took 1.4 GB. No AVI clip a preview plays comes near this size.
constexpr int64_t kMaxFramePixels = int64_t(4096) * 4096;

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

AppError notAnAnimation() { return AppError(err::InvalidPicture); }

// The file opened for the decoder, or its own error, so that a missing or unreadable file
// reads as such. Opened without waiting (a FIFO would hold the open until a writer came) and
// taken only when it is a regular file.
int openRegular(const QString& path)
{
    RegularFile file = openRegularNonBlocking(nativeName(path).constData());
    if (file.error)
        throw AppError(file.opened ? err::PathFileAccess : file.error);
    return file.file.release();
}
}  // namespace

struct AviDecoder::State {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<AVFrame, FrameFreer> decoded;
    std::unique_ptr<AVPacket, PacketFreer> packet;
    std::unique_ptr<SwsContext, ScaleFreer> scale;
    int stream = -1;
    int intervalMs = 100;
    int index = -1;
    bool drained = false;  // the decoder was told the file ended
    QImage image;

    // One decoded frame into image; false at the end of the file or when nothing decodes.
    bool decodeOne()
    {
        for (;;) {
            int r = avcodec_receive_frame(codec.get(), decoded.get());
            if (r == 0)
                return convert();
            if (r == AVERROR_EOF)
                return false;
            if (r != AVERROR(EAGAIN))
                return false;  // a broken stream ends here; the caller starts over
            if (drained)
                return false;
            r = av_read_frame(format.get(), packet.get());
            if (r < 0) {
                drained = true;
                avcodec_send_packet(codec.get(), nullptr);  // the frames still held come out
                continue;
            }
            // A damaged packet is skipped. So is one cut short by the end of the file: decoded,
            // it would show part of a frame over the one before, a picture the file never held.
            if (packet->stream_index == stream && !(packet->flags & AV_PKT_FLAG_CORRUPT))
                avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
        }
    }

    bool convert()
    {
        const AVFrame* f = decoded.get();
        if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide ||
            int64_t(f->width) * f->height > kMaxFramePixels)
            return false;
        scale.reset(sws_getCachedContext(scale.release(), f->width, f->height, AVPixelFormat(f->format), f->width,
                                         f->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
        if (!scale)
            return false;
        if (image.size() != QSize(f->width, f->height))
            image = QImage(f->width, f->height, QImage::Format_RGB32);
        if (image.isNull())
            return false;
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        if (sws_scale(scale.get(), f->data, f->linesize, 0, f->height, planes, strides) != f->height)
            return false;
        av_frame_unref(decoded.get());
        return true;
    }

    bool rewind()
    {
        if (av_seek_frame(format.get(), stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(format.get(), -1, INT64_MIN, 0, 0, 0) < 0)
            return false;
        avcodec_flush_buffers(codec.get());
        drained = false;
        index = -1;
        return true;
    }
};

AviDecoder::AviDecoder(const QString& path) : d(std::make_unique<State>())
{
    // The decoder opens the very file checked, through its descriptor, so that a name swapped
    // for a FIFO in between cannot block it.
    const int fd = openRegular(path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    av_log_set_level(AV_LOG_QUIET);
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!avi)
        throw notAnAnimation();
    // The local file alone: no other protocol, whatever the name holds.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const QByteArray url = "file:/proc/self/fd/" + QByteArray::number(fd);
    const int opened = avformat_open_input(&raw, url.constData(), avi, &options);
    av_dict_free(&options);
    if (opened < 0)
        throw notAnAnimation();
    d->format.reset(raw);
    // Finding the streams' parameters decodes frames too: held to the same size.
    std::vector<AVDictionary*> probing(raw->nb_streams, nullptr);
    for (AVDictionary*& o : probing)
        av_dict_set_int(&o, "max_pixels", kMaxFramePixels, 0);
    const int found = avformat_find_stream_info(raw, probing.data());
    for (AVDictionary*& o : probing)
        av_dict_free(&o);
    if (found < 0)
        throw notAnAnimation();
    const AVCodec* decoder = nullptr;
    d->stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d->stream < 0 || !decoder)
        throw notAnAnimation();
    AVStream* s = raw->streams[d->stream];
    d->codec.reset(avcodec_alloc_context3(decoder));
    d->decoded.reset(av_frame_alloc());
    d->packet.reset(av_packet_alloc());
    if (!d->codec || !d->decoded || !d->packet)
        throw notAnAnimation();
    if (avcodec_parameters_to_context(d->codec.get(), s->codecpar) < 0)
        throw notAnAnimation();
    d->codec->thread_count = 1;  // small frames; threads would only add start-up time
    d->codec->max_pixels = kMaxFramePixels;
    if (int64_t(d->codec->width) * d->codec->height > kMaxFramePixels)
        throw notAnAnimation();
    if (avcodec_open2(d->codec.get(), decoder, nullptr) < 0)
        throw notAnAnimation();

    AVRational rate = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        d->intervalMs = int(std::clamp<int64_t>(int64_t(1000) * rate.den / rate.num, 10, 5000));

    if (!d->decodeOne())
        throw notAnAnimation();
    d->index = 0;
}

AviDecoder::~AviDecoder() = default;

QSize AviDecoder::frameSize() const { return d->image.size(); }

int AviDecoder::frameIntervalMs() const { return d->intervalMs; }

const QImage& AviDecoder::frame() const { return d->image; }

int AviDecoder::frameIndex() const { return d->index; }

bool AviDecoder::next()
{
    if (d->decodeOne()) {
        ++d->index;
        return true;
    }
    // The end (or a stream broken from here on): from the first frame again.
    if (!d->rewind() || !d->decodeOne())
        return false;
    d->index = 0;
    return true;
}

}  // namespace fern
