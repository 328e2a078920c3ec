// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 16-colour table shared by the mask colour, its swatches and the editor's colour bars.

#include <QColor>

namespace fern {

inline QColor palette16(int index)
{
    static const unsigned char rgb[16][3] = {
        {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},     {128, 0, 128},
        {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},     {0, 255, 255},
        {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    if (index < 0 || index > 15)
        index = 0;
    return QColor(rgb[index][0], rgb[index][1], rgb[index][2]);
}

}  // namespace fern
