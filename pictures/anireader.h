// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Animated cursors: RIFF "ACON" files with an "anih" header, optional "rate" and "seq "
// chunks and the frames, each an ICO or CUR file, in a "LIST" "fram" chunk.

#include "bytereader.h"
#include "iconimage.h"
#include "riff.h"

#include <optional>

namespace fern {

// The pixels all frames of one animated cursor may take together once decoded: 128 frames of
// 256 x 256, the largest cursor there is, or 8192 of 32 x 32. Frames past it are not decoded
// and the animation ends before them, so a small file of huge frames cannot take gigabytes.
inline constexpr int64_t kMaxAniPixels = int64_t(8) * 1024 * 1024;

// Frames and sequence, or nullopt when the file holds no decodable frame. Counts in the
// header are checked against what the file holds: a lying header cannot index past it.
std::optional<Icon> readAniFile(ByteView file);

// Whether the file is an animated cursor with a frame whose directory and image header can
// be read: the icon count, found without decoding a pixel.
bool aniHasFrame(ByteView file);

}  // namespace fern
