// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawings (WMF, EMF, SVG) written out as pictures of their own: a PNG at a chosen size, or,
// for metafiles, an SVG document made by the same player drawing into Qt's SVG generator.

#include "metafile.h"
#include "picture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace fern {

// The pixel size of a drawing of the given HIMETRIC size with longSide pixels on its longer
// side, keeping the aspect; longSide 0 gives its own size at 96 pixels per inch. At least 1
// x 1.
QSize drawingPixelSize(QSize himetric, int longSide);

// The drawing (a metafile or SVG picture) at size, transparent where it draws nothing.
// report collects what a metafile's playing left out.
QImage drawingImage(const Picture& drawing, QSize size, PlayReport* report = nullptr);

// A metafile as an SVG document of size pixels (its view box the same).
QByteArray metafileSvg(const Metafile& metafile, QSize size, PlayReport* report = nullptr);

}  // namespace fern
