// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preview's rules as pure functions: how a file is routed by its name, the scaled
// picture's extents, the actual-size viewer's sizes, and the texts of the status panels.

#include <QSize>
#include <QString>

namespace fern {

// The last three characters of a name, lower-cased, whatever precedes them (no dot needed).
// The name itself keeps its case: on Linux "A.GIF" and "a.gif" are two files.
QString nameEnding(const QString& name);
bool isIconContainerName(const QString& name);  // ani, cur, dll, exe, ico
bool isProgramName(const QString& name);        // exe, bat, com

// Panel 3 for a file that is not a picture: "Text", "RTF", "Icons" or "Other" by its ending.
QString notAPictureLabel(const QString& name);

// The scaled picture's width and height extents in a square of side s (twips), from the
// picture's width and height in any one unit; the shorter side truncated towards zero.
QSize pictureExtents(double side, double pictureWidth, double pictureHeight);

// The graphic viewer's outer size in twips for a picture of this HIMETRIC size (applied as
// twips, plus 50 and 10 pixels); a picture of zero height gives 82 x 42 pixels.
QSize viewerSizeForPicture(QSize himetric, double twipsPerPixel);
// The same margins as the dispatch applies them: HIMETRIC of 50 and 10 pixels, as twips.
QSize viewerSizeFollowingList(QSize himetric, double pixelsPerInch);
// The viewer's outer size for n icons in 34-pixel cells (u = 34 pixels in twips).
QSize iconGridViewerSize(int n, double twipsPerPixel);
// The pixel position of cell i (13 cells a row).
QSize iconGridCell(int index);

// "#,###" with " Bytes ": 3000000 -> "3,000,000 Bytes ".
QString fileLengthText(qint64 length);
// The attribute label: 32 taken off once, then Normal, Read-only, ... or the number.
QString attributetext(int attributes);

}  // namespace fern
