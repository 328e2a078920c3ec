// SPDX-License-Identifier: GPL-3.0-or-later
#include "reduceddecode.h"

#include "pngreduced.h"
#include "rgbaqimage.h"
#include "rgbareducer.h"

#include <QByteArray>
#include <algorithm>

namespace fern {

// Hands the plain widths and heights to RgbaReducer::factorCovering, which picks the factor; this
// only unpacks the Qt sizes.
int reductionFactor(QSize full, QSize atLeast)
{
    return RgbaReducer::factorCovering(full.width(), full.height(), atLeast.width(), atLeast.height());
}

// Decodes through the format-independent RGBA reducer, then copies its rows word for word into an
// ARGB32 QImage. A null QImage from that copy is answered like a damaged file, so callers get a
// single nullopt for either failure.
std::optional<ReducedPicture> decodePngReduced(ByteView file, QSize atLeast, const RowReader* reader)
{
    auto reduced = decodePngReducedRgba(file, PixelSize{atLeast.width(), atLeast.height()}, reader);
    if (!reduced)
        return std::nullopt;
    QImage image = qimageOf(reduced->image);
    if (image.isNull())
        return std::nullopt;
    return ReducedPicture{std::move(image), QSize(reduced->full.width, reduced->full.height)};
}

// qstrcmp treats a null format as differing from every name, so nullptr falls through to the final
// nullptr.
ReducedDecoder reducedDecoderFor(const char* format)
{
    if (qstrcmp(format, "png") == 0)
        return decodePngReduced;
    if (qstrcmp(format, "webp") == 0)
        return decodeWebpReduced;
    if (qstrcmp(format, "tiff") == 0)
        return decodeTiffReduced;
    return nullptr;
}

}  // namespace fern
