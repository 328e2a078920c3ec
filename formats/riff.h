// SPDX-License-Identifier: GPL-3.0-or-later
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

// Calls visit(frame) with the bytes of each "icon" chunk in the "LIST" "fram" chunks of an
// animated cursor, at most kMaxAniFrames of them, until it returns false. Nothing is decoded.
template <typename Visit>
void forEachAniFrame(ByteView file, Visit visit)
{
    uint32_t seen = 0;
    bool go = true;
    forEachRiffChunk(file.from(12), [&](const RiffChunk& c) {
        if (isChunk(c, "LIST") && c.body.startsWith("fram", 4)) {
            forEachRiffChunk(c.body.from(4), [&](const RiffChunk& f) {
                if (seen >= kMaxAniFrames)
                    return go = false;
                if (isChunk(f, "icon")) {
                    ++seen;
                    go = visit(f.body);
                }
                return go;
            });
        }
        return go;
    });
}

}  // namespace fern
