// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One image of an icon directory (a DIB with its AND mask, or a PNG stream) decoded without
// Qt into the pixels it shows: masked pixels transparent, the others opaque, unless the image
// carries alpha of its own. The same pixels the Qt decoder gives once composed for export.

#include "bytereader.h"
#include "rgbaimage.h"

#include <optional>

namespace fern {

// nullopt for anything malformed, truncated, or larger than an icon may be (1024 pixels a
// side), as the Qt decoder refuses them.
std::optional<RgbaImage> decodeIconRgba(ByteView data);

}  // namespace fern
