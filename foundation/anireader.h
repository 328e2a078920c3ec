#pragma once
// Animated cursors: RIFF "ACON" files with an "anih" header, optional "rate" and "seq "
// chunks and the frames, each an ICO or CUR file, in a "LIST" "fram" chunk.

#include "bytereader.h"
#include "iconimage.h"
#include "riff.h"

#include <optional>

namespace fern {

// Frames and sequence, or nullopt when the file holds no decodable frame. Counts in the
// header are checked against what the file holds: a lying header cannot index past it.
std::optional<Icon> readAniFile(ByteView file);

}  // namespace fern
