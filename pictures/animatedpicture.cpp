// SPDX-License-Identifier: GPL-3.0-or-later
#include "animatedpicture.h"

#include "apngreader.h"
#include "bytereader.h"
#include "rasterpictures.h"

#include <QImageReader>
#include <vector>

namespace fern {

// One pass over a file's frames, from the first.
class AnimatedPicture::Source {
public:
    virtual ~Source() = default;
    virtual bool ok() const = 0;
    virtual int count() = 0;
    virtual int loops() = 0;
    virtual QImage read() = 0;
    virtual int delayMs() const = 0;
    // The file ends inside a frame, which count() leaves out.
    virtual bool cutShort() const { return false; }
};

namespace {

struct GifFrames {
    int complete = 0;
    bool cutShort = false;
    std::vector<int> delaysMs;  // of each whole frame
};

// Walks a GIF's blocks, skipping every pixel, to count the frames the file holds whole and
// read their delays. Qt's reader hands back a frame cut short by the end of the file as if it
// were whole, with the rest of the previous frame under it; counted here, such a frame is
// never shown. Its delays are not taken either: it keeps the previous frame's delay for a
// frame whose delay is 0.
GifFrames scanGif(QIODevice* d)
{
    GifFrames out;
    auto byte = [d](int& v) {
        char c;
        if (!d->getChar(&c))
            return false;
        v = uint8_t(c);
        return true;
    };
    auto skip = [d](qint64 n) { return d->pos() + n <= d->size() && d->seek(d->pos() + n); };
    auto subBlocks = [&] {
        for (int n = 0;;) {
            if (!byte(n))
                return false;
            if (n == 0)
                return true;
            if (!skip(n))
                return false;
        }
    };
    const qint64 start = d->pos();
    int packed = 0;
    if (!d->seek(10) || !byte(packed) || !skip(2) || ((packed & 0x80) && !skip(3 << ((packed & 7) + 1)))) {
        out.cutShort = true;
        d->seek(start);
        return out;
    }
    int delayCs = 0;  // from the graphic control extension, for the next image only
    for (;;) {
        int b = 0, v = 0;
        if (!byte(b))
            break;  // no trailer, but every frame whole: as good as ended
        if (b == 0x3B)
            break;
        if (b == 0x21) {
            if (!byte(v)) {
                out.cutShort = true;
                break;
            }
            if (v == 0xF9) {
                const QByteArray gce = d->peek(5);
                if (gce.size() == 5 && uint8_t(gce[0]) >= 4)
                    delayCs = uint8_t(gce[2]) | uint8_t(gce[3]) << 8;
            }
            if (!subBlocks()) {
                out.cutShort = true;
                break;
            }
        } else if (b == 0x2C) {
            if (!skip(8) || !byte(v) || ((v & 0x80) && !skip(3 << ((v & 7) + 1))) || !skip(1) || !subBlocks()) {
                out.cutShort = true;
                break;
            }
            ++out.complete;
            out.delaysMs.push_back(delayCs * 10);
            delayCs = 0;
        } else {
            out.cutShort = true;  // not a block: what follows is damaged
            break;
        }
    }
    d->seek(start);
    return out;
}

// GIF and WebP, whose Qt plugins read one frame after another.
class QtSource : public AnimatedPicture::Source {
public:
    QtSource(QIODevice* device, const char* format) : reader_(device, format)
    {
        // The size a header declares is checked before a frame is allocated: it may lie.
        const QSize size = reader_.size();
        ok_ = size.isValid() && imageSizeAllowed(size.width(), size.height()) && reader_.supportsAnimation();
        if (ok_ && qstrcmp(format, "gif") == 0) {
            GifFrames frames = scanGif(device);
            count_ = frames.complete;
            cutShort_ = frames.cutShort;
            gifDelays_ = std::move(frames.delaysMs);
        } else if (ok_) {
            count_ = reader_.imageCount();
        }
    }
    bool ok() const override { return ok_; }
    int count() override { return count_; }
    bool cutShort() const override { return cutShort_; }
    int loops() override { return reader_.loopCount(); }
    QImage read() override
    {
        QImage frame = reader_.read();
        if (!frame.isNull())
            ++read_;
        return frame;
    }
    int delayMs() const override
    {
        if (!gifDelays_.empty())
            return read_ >= 1 && size_t(read_) <= gifDelays_.size() ? gifDelays_[size_t(read_ - 1)] : 0;
        return reader_.nextImageDelay();
    }

private:
    QImageReader reader_;
    std::vector<int> gifDelays_;
    int read_ = 0;
    bool ok_ = false;
    int count_ = 0;
    bool cutShort_ = false;
};

class ApngSource : public AnimatedPicture::Source {
public:
    explicit ApngSource(QIODevice* device) : reader_(device) {}
    bool ok() const override { return reader_.isAnimation(); }
    int count() override { return reader_.imageCount(); }
    int loops() override { return reader_.loopCount(); }
    QImage read() override { return reader_.read(); }
    int delayMs() const override { return reader_.nextImageDelay(); }

private:
    ApngReader reader_;
};

std::unique_ptr<AnimatedPicture::Source> openSource(QFile& file)
{
    if (!file.seek(0))
        return nullptr;
    const QByteArray head = file.peek(16);
    const char* format = rasterFormatOf(ByteView(head.constData(), size_t(head.size())));
    std::unique_ptr<AnimatedPicture::Source> source;
    if (format && (qstrcmp(format, "gif") == 0 || qstrcmp(format, "webp") == 0))
        source = std::make_unique<QtSource>(&file, format);
    else if (format && qstrcmp(format, "png") == 0)
        source = std::make_unique<ApngSource>(&file);
    if (!source || !source->ok())
        return nullptr;
    return source;
}

}  // namespace

AnimatedPicture::AnimatedPicture(const QString& path) : file_(path)
{
    if (!file_.open(QIODevice::ReadOnly) || !openReader())
        return;
    count_ = reader_->count();
    loops_ = reader_->loops();
    if (count_ < 2 || !readNext())
        frame_ = QImage();
}

AnimatedPicture::~AnimatedPicture() = default;

bool AnimatedPicture::isAnimation(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto source = openSource(file);
    return source && source->count() > 1;
}

bool AnimatedPicture::openReader()
{
    reader_ = openSource(file_);
    number_ = 0;
    return reader_ != nullptr;
}

// Reads the frame after the one on view. A frame the reader cannot give back before the
// count the file declares is damaged.
bool AnimatedPicture::readNext()
{
    if (!reader_ || number_ >= count_)
        return false;
    QImage next = reader_->read();
    if (next.isNull()) {
        damaged_ = true;
        ended_ = true;
        return false;
    }
    frame_ = std::move(next);
    ++number_;
    delay_ = clampedDelay(reader_->delayMs());
    return true;
}

bool AnimatedPicture::advance()
{
    if (ended_ || !isValid())
        return false;
    if (number_ < count_)
        return readNext();
    if (reader_->cutShort()) {
        // The next frame is the one the file's end cut.
        damaged_ = true;
        ended_ = true;
        return false;
    }
    // The pass is over: another one when the file asks for it.
    if (loops_ >= 0 && passesDone_ >= loops_) {
        ended_ = true;
        return false;
    }
    ++passesDone_;
    if (!openReader()) {
        ended_ = true;
        return false;
    }
    return readNext();
}

bool AnimatedPicture::step()
{
    if (damaged_ || !isValid() || number_ >= count_) {
        damaged_ = damaged_ || (isValid() && reader_->cutShort());
        return false;
    }
    return readNext();
}

bool AnimatedPicture::rewind()
{
    if (!isValid() || !openReader())
        return false;
    passesDone_ = 0;
    ended_ = false;
    damaged_ = false;
    return readNext();
}

}  // namespace fern
