// SPDX-License-Identifier: GPL-3.0-or-later
#include "gifwriter.h"

#include <algorithm>
#include <unordered_map>

namespace fern::test {

namespace {

// GIF header and descriptor fields are 16-bit little-endian.
void le16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Codes are packed least significant bit first and cut into sub-blocks of at most 255 bytes.
class CodeWriter {
public:
    // Each code goes above the bits still pending, and whole bytes leave from the bottom; with
    // widths up to 12 and at most 7 bits left over, the 32-bit buffer never overflows.
    void put(int code, int width)
    {
        bits_ |= uint32_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes_.append(char(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // The last partial byte is flushed with zero high bits, then the stream is cut into
    // length-prefixed sub-blocks and closed by a zero length: 600 bytes give blocks of 255, 255
    // and 90, then 0.
    QByteArray blocks()
    {
        if (count_ > 0)
            bytes_.append(char(bits_ & 0xFF));
        QByteArray out;
        for (qsizetype at = 0; at < bytes_.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, bytes_.size() - at);
            out.append(char(n));
            out.append(bytes_.mid(at, n));
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray bytes_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

// The table maps a string's code shifted left by 8, joined with the next index, to that string's
// new code; with minCodeSize 2, clear is 4, end is 5, the first new code is 6 and codes start 3
// bits wide.
QByteArray lzw(const QByteArray& indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize, end = clear + 1;
    CodeWriter w;
    std::unordered_map<uint32_t, int> table;
    int next = end + 1, width = minCodeSize + 1;
    w.put(clear, width);
    if (indices.isEmpty()) {
        w.put(end, width);
        return w.blocks();
    }
    // A single index is its own code, so the first pixel starts the current string.
    int prefix = uint8_t(indices[0]);
    for (qsizetype i = 1; i < indices.size(); ++i) {
        const int k = uint8_t(indices[i]);
        const uint32_t key = uint32_t(prefix) << 8 | uint32_t(k);
        // A known string grows by one pixel and nothing is written yet.
        if (auto it = table.find(key); it != table.end()) {
            prefix = it->second;
            continue;
        }
        w.put(prefix, width);
        if (next < 4096) {
            table.emplace(key, next);
            // The decoder widens its codes one code later than the encoder adds an entry.
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
        } else {
            w.put(clear, width);
            table.clear();
            next = end + 1;
            width = minCodeSize + 1;
        }
        prefix = k;
    }
    // The string still pending is written before the end code, so the last pixels are not lost.
    w.put(prefix, width);
    w.put(end, width);
    return w.blocks();
}

}  // namespace

QByteArray makeGif(QSize screen, const QVector<QRgb>& palette, const std::vector<GifFrame>& frames,
                   std::optional<int> loops)
{
    // bits is the smallest count with 2^bits covering the palette, from 1 to 8: 5 colours give 3
    // bits and a table of 8, whose unused entries are black.
    int bits = 1;
    while ((1 << bits) < palette.size() && bits < 8)
        ++bits;
    QByteArray out("GIF89a");
    le16(out, screen.width());
    le16(out, screen.height());
    // The packed byte holds the global table flag, the colour resolution and the table size, both
    // as bits - 1.
    out.append(char(0x80 | ((bits - 1) << 4) | (bits - 1)));  // global table of 2^bits entries
    out.append('\0');                                        // background index
    out.append('\0');                                        // aspect
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (loops) {
        // An application extension: introducer, label, an 11-byte block with the identifier, then
        // a 3-byte sub-block starting with 1 before the loop count.
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        le16(out, *loops);
        out.append('\0');
    }
    // GIF needs an LZW minimum code size of at least 2, so a 2-colour palette still codes with 2.
    const int minCodeSize = std::max(2, bits);
    for (const GifFrame& f : frames) {
        // A graphic control extension with a 4-byte block: packed flags, delay, transparent index.
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x04));  // dispose: leave in place
        le16(out, f.delayCs);
        out.append('\0');  // transparent index (unused)
        out.append('\0');
        // The image descriptor follows, placing the frame at rect on the logical screen.
        out.append(char(0x2C));
        le16(out, f.rect.x());
        le16(out, f.rect.y());
        le16(out, f.rect.width());
        le16(out, f.rect.height());
        out.append('\0');  // no local table, not interlaced
        out.append(char(minCodeSize));
        out.append(lzw(f.indices, minCodeSize));
    }
    // The trailer byte ends the file.
    out.append(char(0x3B));
    return out;
}

GifFrame solidGifFrame(QRect rect, int index, int delayCs)
{
    // The pixel count is computed in qsizetype so that width times height cannot overflow int.
    return {rect, QByteArray(qsizetype(rect.width()) * rect.height(), char(index)), delayCs};
}

}  // namespace fern::test
