// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fonts an SVG drawing's text asks for, as Qt SVG can take them. A drawing names a list
// of families, best first, ending in a generic one ("'Segoe UI', Arial, sans-serif"); Qt SVG
// takes the whole list for one family name, finds none, and draws in whatever its fallback is,
// often wider than the font the drawing was laid out in, so that text runs out of its box.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace fern {

// The family a list of them comes to: the first installed one (or one the font configuration
// substitutes with a font of its own, as Liberation Sans for Arial), a generic name as the
// desktop's font of that kind, and the desktop's sans-serif when none is. The name as given
// when no GUI application is running, which font look-ups need.
QString installedFamily(QStringView families);

// The drawing with each font-family value (an attribute or a CSS property, in a style
// attribute or a style sheet) replaced by its installed family.
QByteArray withInstalledFamilies(const QByteArray& svg);

}  // namespace fern
