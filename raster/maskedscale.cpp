// SPDX-License-Identifier: GPL-3.0-or-later
#include "maskedscale.h"

#include <algorithm>

namespace fern {

namespace {
// Larger sources are first brought down by picking pixels, which keeps every colour exact,
// so that the keyed copy below stays small whatever the picture's size.
constexpr int kLargestKeyedSide = 1024;
}  // namespace

QImage scaleKeyed(const QImage& source, QSize size, QRgb key)
{
    key &= 0xFFFFFF;
    const QSize target = size.expandedTo(QSize(1, 1));
    if (source.isNull()) {
        QImage out(target, QImage::Format_RGB32);
        out.fill(0xFF000000u | key);
        return out;
    }
    QImage keyed = source.convertToFormat(QImage::Format_RGB32);
    if (keyed.width() > kLargestKeyedSide || keyed.height() > kLargestKeyedSide)
        keyed = keyed.scaled(std::min(keyed.width(), kLargestKeyedSide), std::min(keyed.height(), kLargestKeyedSide),
                             Qt::IgnoreAspectRatio, Qt::FastTransformation);
    keyed = keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
        }
    }
    // Premultiplied, the blend weighs each colour by its coverage: keyed pixels add nothing.
    const QImage scaled = keyed.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);

    QImage out(target, QImage::Format_RGB32);
    for (int y = 0; y < target.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const int a = qAlpha(in[x]);
            if (a < 128) {
                line[x] = 0xFF000000u | key;
                continue;
            }
            QRgb c = qUnpremultiply(in[x]) & 0xFFFFFF;
            if (c == key)
                c ^= 1;  // a blend that lands on the key by chance must not turn into a hole
            line[x] = 0xFF000000u | c;
        }
    }
    return out;
}

}  // namespace fern
