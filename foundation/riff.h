#pragma once
// RIFF chunks as animated cursors store them, walked within bounds: a chunk that claims
// more than is left is cut to what the file holds, and the walk stops at the first one
// that does not fit at all.

#include "bytereader.h"

#include <cstring>

namespace fern {

inline constexpr uint32_t kMaxAniFrames = 4096;

struct RiffChunk {
    char id[4];
    ByteView body;
};

inline bool isChunk(const RiffChunk& c, const char* id) { return std::memcmp(c.id, id, 4) == 0; }

inline bool isAniFile(ByteView file) { return file.startsWith("RIFF", 4) && file.startsWith("ACON", 4, 8); }

// Calls visit(chunk) for each chunk of a list body until it returns false.
template <typename Visit>
void forEachRiffChunk(ByteView list, Visit visit)
{
    uint64_t at = 0;
    while (list.has(at, 8)) {
        uint32_t size = list.le32(size_t(at) + 4);
        ByteView body = list.sub(at + 8, size);
        if (body.empty() && size != 0)
            body = list.from(at + 8);
        RiffChunk c;
        std::memcpy(c.id, list.data() + at, 4);
        c.body = body;
        if (!visit(c))
            return;
        at += 8 + uint64_t(size) + (size & 1);
    }
}

}  // namespace fern
