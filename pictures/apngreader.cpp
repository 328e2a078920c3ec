// SPDX-License-Identifier: GPL-3.0-or-later
#include "apngreader.h"

#include "bytereader.h"

#include <QPainter>
#include <zlib.h>

namespace fern {

namespace {

uint32_t be32(const char* p)
{
    return uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 | uint32_t(uint8_t(p[2])) << 8 |
           uint32_t(uint8_t(p[3]));
}

void putBe32(QByteArray& out, uint32_t v)
{
    out.append(char(v >> 24));
    out.append(char(v >> 16));
    out.append(char(v >> 8));
    out.append(char(v));
}

// The CRC a PNG chunk ends with: zlib's CRC-32 of its type and data.
uint32_t chunkCrc(const QByteArray& bytes)
{
    return uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

void putChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    putBe32(out, uint32_t(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    putBe32(out, chunkCrc(typed));
}

constexpr qint64 kMaxChunk = qint64(1) << 31;

}  // namespace

ApngReader::ApngReader(QIODevice* device) : device_(device)
{
    valid_ = index();
    if (!valid_)
        frames_.clear();
}

// Walks the chunks once. The frame controls are checked against the canvas: a frame that
// reaches outside it, or data before any frame control, makes the file no animation here.
bool ApngReader::index()
{
    if (!device_->seek(0) || device_->read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return false;
    bool animated = false, seenIdat = false, defaultIsFrame = false, ended = false;
    Frame* current = nullptr;
    while (!ended) {
        const QByteArray head = device_->read(8);
        const qint64 length = head.size() == 8 ? be32(head.constData()) : 0;
        const qint64 at = device_->pos();
        // Cut short: the frames indexed so far stay; one whose data is cut fails to decode
        // when its turn comes, which ends the animation there.
        if (head.size() < 8 || length >= kMaxChunk || at + length + 4 > device_->size())
            break;
        const QByteArray type = head.mid(4, 4);
        auto data = [&](qint64 n) { return device_->read(std::min(n, length)); };
        if (type == "IHDR") {
            ihdr_ = data(13);
            if (ihdr_.size() != 13)
                return false;
            size_ = QSize(int(be32(ihdr_.constData())), int(be32(ihdr_.constData() + 4)));
            if (!imageSizeAllowed(size_.width(), size_.height()) || size_.isEmpty())
                return false;
        } else if (type == "acTL") {
            const QByteArray d = data(8);
            if (d.size() != 8 || seenIdat)
                return false;
            plays_ = be32(d.constData() + 4);
            animated = true;
        } else if (type == "fcTL") {
            const QByteArray d = data(26);
            if (d.size() != 26)
                return false;
            Frame f;
            f.width = be32(d.constData() + 4);
            f.height = be32(d.constData() + 8);
            f.x = be32(d.constData() + 12);
            f.y = be32(d.constData() + 16);
            const int num = (uint8_t(d[20]) << 8) | uint8_t(d[21]);
            int den = (uint8_t(d[22]) << 8) | uint8_t(d[23]);
            if (den == 0)
                den = 100;
            f.delayMs = int(int64_t(num) * 1000 / den);
            f.dispose = uint8_t(d[24]);
            f.blend = uint8_t(d[25]);
            if (f.width == 0 || f.height == 0 || uint64_t(f.x) + f.width > uint64_t(size_.width()) ||
                uint64_t(f.y) + f.height > uint64_t(size_.height()) || f.dispose > 2 || f.blend > 1)
                return false;
            frames_.push_back(f);
            current = &frames_.back();
        } else if (type == "IDAT") {
            // The default image is the first frame only when a frame control comes before it.
            if (!seenIdat)
                defaultIsFrame = current != nullptr;
            seenIdat = true;
            if (defaultIsFrame && frames_.size() == 1)
                current->data.push_back({at, length});
        } else if (type == "fdAT") {
            if (!current || length < 4)
                return false;
            current->data.push_back({at + 4, length - 4});
        } else if (type == "IEND") {
            ended = true;
        } else if (!seenIdat && frames_.empty() && type != "acTL") {
            // Palette, transparency and colour chunks: every frame's PNG carries them.
            const QByteArray d = data(length);
            if (d.size() != length)
                return false;
            putChunk(shared_, type.constData(), d);
        }
        if (!device_->seek(at + length + 4))
            return false;
    }
    if (!animated || frames_.empty() || size_.isEmpty())
        return false;
    canvas_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
    canvas_.fill(Qt::transparent);
    return true;
}

QByteArray ApngReader::framePng(const Frame& f)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header = ihdr_;
    header.replace(0, 8, QByteArray());
    QByteArray sized;
    putBe32(sized, f.width);
    putBe32(sized, f.height);
    putChunk(png, "IHDR", sized + header);
    png.append(shared_);
    for (const Piece& p : f.data) {
        if (!device_->seek(p.offset))
            return {};
        const QByteArray d = device_->read(p.length);
        if (d.size() != p.length)
            return {};
        putChunk(png, "IDAT", d);
    }
    putChunk(png, "IEND", {});
    return png;
}

QImage ApngReader::read()
{
    if (!valid_ || next_ >= frames_.size())
        return {};
    // What the previous frame leaves behind.
    if (next_ > 0) {
        const Frame& before = frames_[next_ - 1];
        if (before.dispose == 1) {
            QPainter p(&canvas_);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(QRect(int(before.x), int(before.y), int(before.width), int(before.height)), Qt::transparent);
        }
    }
    const Frame& f = frames_[next_];
    if (f.data.empty())
        return {};
    const QImage pixels = QImage::fromData(framePng(f), "png");
    if (pixels.isNull() || pixels.size() != QSize(int(f.width), int(f.height)))
        return {};
    // Restoring after this frame needs what lies under it now; the first frame restores to
    // an empty canvas.
    QImage under;
    if (f.dispose == 2 && next_ > 0)
        under = canvas_.copy(int(f.x), int(f.y), int(f.width), int(f.height));
    {
        QPainter p(&canvas_);
        p.setCompositionMode(f.blend == 0 ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        p.drawImage(QPoint(int(f.x), int(f.y)), pixels);
    }
    QImage shown = canvas_.copy();
    if (f.dispose == 2) {
        QPainter p(&canvas_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (under.isNull())
            p.fillRect(QRect(int(f.x), int(f.y), int(f.width), int(f.height)), Qt::transparent);
        else
            p.drawImage(QPoint(int(f.x), int(f.y)), under);
    }
    // The background dispose is applied when the next frame is read, so the frame shown
    // here is whole.
    delayMs_ = f.delayMs;
    ++next_;
    return shown;
}

}  // namespace fern
