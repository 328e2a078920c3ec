// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconhandles.h"

#include "iconfile.h"
#include "nativenames.h"
#include "surface.h"

#include <QFile>
#include <map>

namespace fern {

namespace {
// The table owns each icon; lookups hand out shared pointers, so an icon being drawn stays alive
// even if its handle is destroyed meanwhile.
std::map<HICON, std::shared_ptr<const Icon>>& handles()
{
    static std::map<HICON, std::shared_ptr<const Icon>> table;
    return table;
}
// Handles start here and rise by 4, so 0 is never issued and stays the failure value.
HICON nextHandle = 0x1000;
}  // namespace

HICON registerIcon(Icon icon)
{
    // An icon without frames is not registered.
    if (icon.frames.empty())
        return 0;
    HICON h = nextHandle;
    nextHandle += 4;
    handles()[h] = std::make_shared<const Icon>(std::move(icon));
    return h;
}

HICON ExtractIconA(HINSTANCE, const QByteArray& path, int index)
{
    const QString name = fromNativeName(path);
    // With index -1 the file's icon count comes back in the handle's place, and no handle is made.
    if (index == -1)
        return iconCountOfFile(name);
    if (index < 0)
        return 0;
    auto icon = iconOfFile(name, index);
    return icon ? registerIcon(std::move(*icon)) : 0;
}

// True only for a live handle; destroying it a second time gives false.
bool DestroyIcon(HICON handle) { return handles().erase(handle) == 1; }

std::shared_ptr<const Icon> iconForHandle(HICON handle)
{
    auto it = handles().find(handle);
    return it == handles().end() ? nullptr : it->second;
}

int iconStepCount(HICON handle)
{
    auto icon = iconForHandle(handle);
    if (!icon)
        return 0;
    // An icon that is not animated counts as one step.
    return icon->animated ? icon->stepCount() : 1;
}

// The number of handles registered and not yet destroyed.
int liveIconHandles() { return int(handles().size()); }

void drawIconImage(Surface& surface, const IconImage& icon, int x, int y, int width, int height, int flags)
{
    // An image whose mask could not be had (no memory for it) is not drawn, never read
    // through a null line.
    if (icon.isNull() || icon.mask.size() != icon.color.size())
        return;
    // A width or height of 0 or less draws at the icon's own size.
    if (width <= 0)
        width = icon.width();
    if (height <= 0)
        height = icon.height();
    QImage& dst = surface.image();
    const int iw = icon.width(), ih = icon.height();
    for (int j = 0; j < height; ++j) {
        int ty = y + j;
        if (ty < 0 || ty >= dst.height())
            continue;
        // Nearest-neighbour scaling in 64-bit arithmetic: a 32-pixel-high icon drawn 64 high takes
        // row 31 for j = 63.
        int sy = int(int64_t(j) * ih / height);
        const auto* c = reinterpret_cast<const QRgb*>(icon.color.constScanLine(sy));
        const uchar* m = icon.mask.constScanLine(sy);
        auto* line = reinterpret_cast<QRgb*>(dst.scanLine(ty));
        for (int i = 0; i < width; ++i) {
            int tx = x + i;
            if (tx < 0 || tx >= dst.width())
                continue;
            int sx = int(int64_t(i) * iw / width);
            // The destination's alpha is dropped; every written pixel is made opaque below.
            QRgb d = line[tx] & 0xFFFFFF;
            QRgb col = c[sx];
            bool masked = m[sx] != 0;
            QRgb out;
            // Only the DI_NORMAL bits choose the mode; any other combination leaves the
            // destination unchanged.
            switch (flags & DI_NORMAL) {
            case DI_MASK: out = masked ? 0xFFFFFF : 0x000000; break;
            case DI_IMAGE: out = col & 0xFFFFFF; break;
            case DI_NORMAL:
                if (icon.hasAlpha) {
                    int a = qAlpha(col);
                    // A rounded blend: a = 128 over black with s = 255 gives (32640 + 127) / 255 =
                    // 128.
                    auto mix = [a](int s, int t) { return (s * a + t * (255 - a) + 127) / 255; };
                    out = uint32_t(mix(qRed(col), qRed(d)) << 16 | mix(qGreen(col), qGreen(d)) << 8 |
                                   mix(qBlue(col), qBlue(d)));
                } else {
                    // Masked pixels keep the destination XORed with the colour; unmasked pixels
                    // take the colour alone.
                    out = ((masked ? d : 0) ^ col) & 0xFFFFFF;
                }
                break;
            default: out = d;
            }
            line[tx] = 0xFF000000u | out;
        }
    }
}

bool DrawIconEx(Surface& surface, int x, int y, HICON handle, int width, int height, int step, intptr_t,
                int flags)
{
    auto icon = iconForHandle(handle);
    // An unknown handle, or flags with none of the DI_NORMAL bits, draws nothing and reports
    // failure.
    if (!icon || (flags & DI_NORMAL) == 0)
        return false;
    const IconImage* frame = &icon->first();
    if (icon->animated) {
        // An animated icon draws the frame of the given step; a step with no frame fails.
        frame = icon->frameForStep(step);
        if (!frame)
            return false;
    }
    drawIconImage(surface, *frame, x, y, width, height, flags);
    return true;
}

}  // namespace fern
