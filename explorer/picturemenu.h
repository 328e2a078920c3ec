// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The right-click pop-up of a picture on view (the main window's preview and the graphic
// viewer): "Copy Picture" puts the picture, transparency and all, on the clipboard, and
// "Open With Default Application" hands its file to the application the desktop has for it.

#include "picture.h"

#include <QImage>
#include <QString>
#include <functional>

class QMenu;

namespace fern {

// The picture at its own size with its transparency. A bitmap decoded reduced for a preview is
// read again in full from file; when that fails, the reduced one is enlarged to the size.
QImage pictureAtOwnSize(const Picture& picture, const QString& file, double pixelsPerInch);

void copyPictureToClipboard(const QImage& image);

// Starts "xdg-open FILE" in the file's folder through the program-start seam, the file as one
// argument with its bytes kept. A failure is reported in the error box the viewer uses.
void openWithDefaultApplication(const QString& file);

struct PictureEntries {
    std::function<QImage()> image;  // what Copy Picture copies, asked when chosen
    QString file;                   // empty: nothing to open, the entry is disabled
};
// Adds the two entries (named "CopyPicture" and "OpenWithDefault") to menu.
void addPictureEntries(QMenu* menu, PictureEntries entries);

}  // namespace fern
