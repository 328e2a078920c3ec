// SPDX-License-Identifier: GPL-3.0-or-later
#include "anireader.h"

#include "icontries.h"

#include "icoreader.h"
#include "riff.h"

namespace fern {

std::optional<Icon> readAniFile(ByteView file)
{
    if (!isAniFile(file))
        return std::nullopt;
    Icon icon;
    icon.animated = true;
    uint32_t steps = 0;
    std::vector<int> seq, rates;
    forEachRiffChunk(file.from(12), [&](const RiffChunk& c) {
        if (isChunk(c, "anih") && c.body.has(0, 36)) {
            steps = std::min(c.body.le32(8), kMaxAniFrames);
            icon.defaultRate = int(std::min<uint32_t>(c.body.le32(28), 6000));
        } else if (isChunk(c, "rate")) {
            for (uint64_t i = 0; c.body.has(i * 4, 4) && i < kMaxAniFrames; ++i)
                rates.push_back(int(std::min<uint32_t>(c.body.le32(size_t(i * 4)), 6000)));
        } else if (isChunk(c, "seq ")) {
            for (uint64_t i = 0; c.body.has(i * 4, 4) && i < kMaxAniFrames; ++i)
                seq.push_back(int(std::min<uint32_t>(c.body.le32(size_t(i * 4)), kMaxAniFrames)));
        }
        return true;
    });
    int64_t pixels = 0;
    IconTries tries;  // one budget for the failures of every frame
    forEachAniFrame(file, [&](ByteView frame) {
        auto image = readIcoFile(frame, tries);
        if (!image)
            return true;  // a damaged frame is left out, the others still play
        pixels += int64_t(image->width()) * image->height();
        if (pixels > kMaxAniPixels)
            return false;
        icon.frames.push_back(std::move(*image));
        return true;
    });
    if (icon.frames.empty())
        return std::nullopt;
    // The sequence may only name frames that exist; the step count is what the file holds.
    if (!seq.empty()) {
        size_t n = steps ? std::min<size_t>(steps, seq.size()) : seq.size();
        seq.resize(n);
        // A step naming a frame that is not there is dropped rather than shown.
        std::erase_if(seq, [&icon](int f) { return f >= int(icon.frames.size()); });
        icon.sequence = std::move(seq);
    }
    if (!rates.empty())
        rates.resize(size_t(icon.stepCount()), rates.back());
    icon.rates = std::move(rates);
    return icon;
}

bool aniHasFrame(ByteView file)
{
    if (!isAniFile(file))
        return false;
    bool found = false;
    forEachAniFrame(file, [&found](ByteView frame) {
        found = readIconDirectory(frame).has_value();
        return !found;
    });
    return found;
}

}  // namespace fern
