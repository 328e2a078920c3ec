// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decoders that reduce a picture while they read it: its pixels are averaged in blocks as its
// rows come from the file, so that a preview or thumbnail of a large photo never holds the photo
// at full size. Each format has its own decoder over its own library; all answer alike.

#include "bytereader.h"
#include "dib.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace fern {

struct ReducedPicture {
    QImage image;  // ARGB32, as the pixels are stored (the caller turns them upright)
    QSize full;    // the picture's own size, of which image is a reduction
};

// The whole factor by which a picture of size full is box-reduced and still covers atLeast in
// both directions (or full, where that is smaller): 1 when no reduction is possible.
int reductionFactor(QSize full, QSize atLeast);

// Every decoder: the picture in file reduced by reductionFactor(full, atLeast) (or from a
// smaller image the file holds, if that covers atLeast too); nullopt when the file is
// damaged, of an unsupported kind, or declares a size beyond imageSizeAllowed. reader, when
// given, reads the same bytes from the file itself (at offsets from its start): a mapping
// read through would count every page of a large file in the process's memory.
using ReducedDecoder = std::optional<ReducedPicture> (*)(ByteView file, QSize atLeast, const RowReader* reader);

std::optional<ReducedPicture> decodePngReduced(ByteView file, QSize atLeast, const RowReader* reader = nullptr);
// Reads the bytes in memory only: libwebp decodes from a whole buffer, and WebP files are small
// beside their pictures.
std::optional<ReducedPicture> decodeWebpReduced(ByteView file, QSize atLeast, const RowReader* reader = nullptr);
std::optional<ReducedPicture> decodeTiffReduced(ByteView file, QSize atLeast, const RowReader* reader = nullptr);

// The reduced decoder of a Qt format name ("png", "webp", "tiff"); nullptr for the others.
ReducedDecoder reducedDecoderFor(const char* format);

}  // namespace fern
