// SPDX-License-Identifier: GPL-3.0-or-later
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

// One WMF record: its function and its 16-bit parameters, then extra bytes (a DIB).
QByteArray wmfRecord(int function, const QList<int>& params, const QByteArray& tail = {});
// A placeable WMF of w x h logical units at 1440 per inch holding records, whose header gives
// the object table `objects` slots.
QByteArray makeWmf(const QByteArray& records, int w, int h, int objects);
// One EMF record: its type and 32-bit body words, then extra bytes (a DIB).
QByteArray emfRecord(int type, const QList<uint32_t>& body, const QByteArray& tail = {});
// An EMF whose frame is frameW x frameH HIMETRIC (the records draw in tenths of it, as in
// makeEmf) holding records and an end record.
QByteArray makeEmfOf(const QByteArray& records, int frameW, int frameH);
// A bitmap info header and two-colour palette claiming width x height pixels in RLE8, with a
// few runs of colour 1 and an end: tiny to store, huge if decoded whole.
QByteArray makeClaimingRleDib(int width, int height);

// A placeable WMF of `shapes` filled polygons, ellipses and rectangles in changing brushes,
// with a line of text every 50 shapes: a dense drawing for timing playback.
QByteArray makeBusyWmf(int shapes);

}  // namespace fern::test
