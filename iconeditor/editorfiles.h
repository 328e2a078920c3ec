// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's file rules without a window: the dialog filters, which kind a name is saved
// as, the "bmp" ending, the caption, the picture an opened file gives the image, and the
// two writers behind `savepic`.

#include "imagelist.h"
#include "picture.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace fern::editor {

QString openFilter();
QString saveAsFilter();
// The closing save's filter until an open or a Save As sets another.
QString firstClosingFilter();

// A name is saved as an icon when its last three characters, upper-cased, are "ICO".
bool savesAsIcon(const QString& path);
// The name with the ending ".bmp": its extension replaced, or ".bmp" added to a name that has
// none. The letters typed before the extension, and the folder, are never changed.
QString withBmpEnding(const QString& path);
// The name without its folder.
QString fileTitle(const QString& path);
// "Tessel Editor [New Image]" for an empty title, "Tessel Editor [title]" otherwise.
QString editorCaption(const QString& title);

// Whether an opened picture is not 32 x 32, compared as the platform reports sizes: in
// HIMETRIC, against 32 pixels at the given resolution (847 at 96 pixels per inch).
bool needsSizeMessage(QSize himetric, double pixelsPerInch);
// The picture's own size in pixels: bitmaps and icons by their pixels, metafiles by their
// HIMETRIC size at the resolution.
QSize naturalPixelSize(const Picture& picture, double pixelsPerInch);
// The 32 x 32 image an opened picture gives: the picture at its natural size from the
// top-left corner over the background colour; beyond 32 x 32 it is cut off.
QImage openedImage(const Picture& picture, QRgb background, double pixelsPerInch);

// The icon `savepic` writes: the image through the image list, pixels of the mask colour
// transparent. The list is emptied again before returning.
IconImage editorIcon(ImageList& list, const QImage& image, QRgb maskColour);
// What the image area shows of that icon: its transparent pixels in the mask colour.
QImage iconOverMask(const IconImage& icon, QRgb maskColour);

// The confirmation before replacing a file the user did not name himself.
QString replaceQuestion(const QString& path);
QString replaceQuestionTitle();

}  // namespace fern::editor
