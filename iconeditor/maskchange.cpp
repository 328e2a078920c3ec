// SPDX-License-Identifier: GPL-3.0-or-later
#include "maskchange.h"

namespace fern::editor {

void changeMaskColour(ImageModel& m, QRgb newMask)
{
    const QRgb oldMask = m.maskColour();
    newMask &= 0xFFFFFF;
    m.imageList.clear();
    m.imageList.maskColor = int64_t(oldMask);
    m.setMaskColour(newMask);
    m.imageList.add(m.image.image());
    m.imageList.add(m.image.image());
    m.takeundo();
    m.image.setImage(m.imageList.overlay(1, 2, oldMask, newMask));
    // The list is given back empty once used.
    m.imageList.clear();
    m.picture = m.image.image().copy();
    m.redrawpic();
}

}  // namespace fern::editor
