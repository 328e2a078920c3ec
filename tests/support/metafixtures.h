#pragma once
// Tiny metafiles for the tests: a placeable WMF, a plain WMF and an EMF, each filling a
// rectangle with one solid colour so that playback can be checked pixel by pixel.

#include "fixtures.h"

namespace fern::test {

// Placeable: bounding box 0,0 to w,h logical units at `inch` units per inch.
QByteArray makePlaceableWmf(int w, int h, int inch, QRgb fill);
// Plain: window extent w x h, no bounding box.
QByteArray makePlainWmf(int w, int h, QRgb fill);
// EMF whose frame is frameW x frameH HIMETRIC, filled with a rectangle of fill.
QByteArray makeEmf(int frameW, int frameH, QRgb fill);

// A placeable WMF of `shapes` filled polygons, ellipses and rectangles in changing brushes,
// with a line of text every 50 shapes: a dense drawing for timing playback.
QByteArray makeBusyWmf(int shapes);

}  // namespace fern::test
