// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kind and size of a picture file read from its headers alone: no pixel is decoded, so
// probing a 72 MB bitmap reads a page of it. Free of Qt, so that the command line front end
// answers a probe without starting the picture engine.

#include "bytereader.h"

#include <optional>
#include <string>

namespace fern {

enum class ProbedKind { Bitmap, Icon };

struct ProbedPicture {
    ProbedKind kind = ProbedKind::Bitmap;
    int width = 0, height = 0;  // pixels
};

// BMP, PNG and JPEG (as bitmaps), ICO and CUR (as icons, the entry a picture of the file
// shows). nullopt when the bytes are none of these or their headers are damaged, which only
// the full readers can judge; a file whose pixel data is cut short still answers here.
std::optional<ProbedPicture> probePictureHeaders(ByteView file);

// HIMETRIC for a pixel count at a resolution, rounded as the platform stores it.
int pixelsToHimetric(double pixels, double pixelsPerInch);
// The pixel count HIMETRIC stands for at a resolution, rounded, so that a size made by
// pixelsToHimetric gives back the pixels it was made from (64 px -> 1693 -> 64 px).
int himetricToPixels(int himetric, double pixelsPerInch);

// The line `probe` prints for a picture of that kind and pixel size, at 96 pixels per inch:
// "NAME: bitmap, W x H HIMETRIC, w x h pixels".
std::string probeLine(const std::string& name, const ProbedPicture& picture);

}  // namespace fern
