// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths as file: URIs in a text/uri-list, the form files take when they are dragged between
// programs. A Linux name is bytes, so each URI is made of the name's own bytes, escaped, and
// read back to the same bytes: a name that is not UTF-8 reaches the other program intact.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fern {

// A text/uri-list naming the absolute paths, one file: URI a line.
QByteArray fileUriList(const QStringList& paths);

// The local paths a text/uri-list names, in order, with their bytes kept (see nativenames.h).
// Comments, URIs of other schemes and of other hosts are left out.
QStringList pathsOfUriList(const QByteArray& list);

}  // namespace fern
