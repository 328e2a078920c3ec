#include "anireader.h"

#include "icoreader.h"

namespace fern {

namespace {
constexpr uint32_t kMaxFrames = 4096;

struct Chunk {
    char id[4];
    ByteView body;
};

// Walks the chunks of a RIFF list body; stops at the first that does not fit.
template <typename Visit>
void forEachChunk(ByteView list, Visit visit)
{
    uint64_t at = 0;
    while (list.has(at, 8)) {
        uint32_t size = list.le32(size_t(at) + 4);
        ByteView body = list.sub(at + 8, size);
        if (body.empty() && size != 0)
            body = list.from(at + 8);  // a last chunk cut short: take what there is
        Chunk c;
        std::memcpy(c.id, list.data() + at, 4);
        c.body = body;
        if (!visit(c))
            return;
        at += 8 + uint64_t(size) + (size & 1);
    }
}

bool is(const Chunk& c, const char* id) { return std::memcmp(c.id, id, 4) == 0; }
}  // namespace

bool isAniFile(ByteView file) { return file.startsWith("RIFF", 4) && file.startsWith("ACON", 4, 8); }

std::optional<Icon> readAniFile(ByteView file)
{
    if (!isAniFile(file))
        return std::nullopt;
    Icon icon;
    icon.animated = true;
    uint32_t steps = 0;
    std::vector<int> seq, rates;
    forEachChunk(file.from(12), [&](const Chunk& c) {
        if (is(c, "anih") && c.body.has(0, 36)) {
            steps = std::min(c.body.le32(8), kMaxFrames);
            icon.defaultRate = int(std::min<uint32_t>(c.body.le32(28), 6000));
        } else if (is(c, "rate")) {
            for (uint64_t i = 0; c.body.has(i * 4, 4) && i < kMaxFrames; ++i)
                rates.push_back(int(std::min<uint32_t>(c.body.le32(size_t(i * 4)), 6000)));
        } else if (is(c, "seq ")) {
            for (uint64_t i = 0; c.body.has(i * 4, 4) && i < kMaxFrames; ++i)
                seq.push_back(int(std::min<uint32_t>(c.body.le32(size_t(i * 4)), kMaxFrames)));
        } else if (is(c, "LIST") && c.body.startsWith("fram", 4)) {
            forEachChunk(c.body.from(4), [&](const Chunk& f) {
                if (icon.frames.size() >= kMaxFrames)
                    return false;
                if (is(f, "icon")) {
                    if (auto frame = readIcoFile(f.body))
                        icon.frames.push_back(std::move(*frame));
                }
                return true;
            });
        }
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

}  // namespace fern
