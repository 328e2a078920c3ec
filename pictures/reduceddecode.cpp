#include "reduceddecode.h"

#include "rgbareducer.h"

#include <QByteArray>
#include <algorithm>

namespace fern {

int reductionFactor(QSize full, QSize atLeast)
{
    return RgbaReducer::factorCovering(full.width(), full.height(), atLeast.width(), atLeast.height());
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
