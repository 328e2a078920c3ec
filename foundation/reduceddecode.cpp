/*
 * Works out how far a decoder may shrink an image while still covering a requested size, and which
 * reduced decoder, if any, serves a format.
 */
#include "reduceddecode.h"

#include <QByteArray>
#include <algorithm>

namespace fern {

int reductionFactor(QSize full, QSize atLeast)
{
    if (full.isEmpty() || atLeast.isEmpty())
        return 1;
    const QSize needed = full.scaled(atLeast, Qt::KeepAspectRatioByExpanding).boundedTo(full).expandedTo(QSize(1, 1));
    // 1000x1000 with at least 100x100 gives 10; a target larger than full gives 1.
    return std::max(1, std::min(full.width() / needed.width(), full.height() / needed.height()));
}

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
