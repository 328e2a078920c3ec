// SPDX-License-Identifier: GPL-3.0-or-later
#include "userfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace fern {

QString defaultSaveFolder()
{
    // Qt names the Pictures folder whether or not it was ever made; a folder that is not
    // there would open the dialog on nothing.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

}  // namespace fern
