// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entries of the icon on view, for the strip beside the icon box: every stored image of
// the icon's group with its size and depth, one of them decoded at its own size, and the
// whole group as an ICO file that holds its images byte for byte. Each call reads the file
// afresh, so that nothing taken from it outlives the operation, as with the icon handles.

#include "iconimage.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace fern {

struct IconGroupEntry;

struct IconEntryRow {
    QString label;    // "48x48, 32-bit"; a PNG entry "256x256, 32-bit PNG"
    QString details;  // how it is stored: "BMP, 9,640 bytes"
    QSize size;
};

QString entryLabel(const IconGroupEntry& entry);

// The rows of icon index of the file at path. Empty when the file cannot be read or holds no
// readable group there: the icon box reports what went wrong, the strip only stays away.
std::vector<IconEntryRow> iconEntryRows(const QString& path, int index);

// Entry `entry` of icon index, decoded at its own size. Throws AppError: the file's own
// failure (file not found, ...), or invalid picture when the icon, the entry or its image
// cannot be read.
IconImage iconEntryImage(const QString& path, int index, int entry);

// Icon index as an ICO file holding each readable entry as it is stored (a PNG entry stays
// PNG). Throws as iconEntryImage does.
QByteArray iconGroupFile(const QString& path, int index);

// Where an entry is drawn in a box of the given inner size: at its own size when it fits,
// else scaled down to fit with its proportions kept; centred either way.
QRect entryPlacement(QSize entry, QSize inner);

}  // namespace fern
