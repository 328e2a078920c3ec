// SPDX-License-Identifier: GPL-3.0-or-later
#include "previewrules.h"

#include <cmath>

namespace fern {

// A name shorter than three characters is returned whole and lower-cased: "Ab" gives "ab", and
// "photo.JPEG" gives "peg".
QString nameEnding(const QString& name) { return name.right(3).toLower(); }

bool isIconContainerName(const QString& name)
{
    const QString e = nameEnding(name);
    // "exe" belongs to this list and also to the program list, so an executable passes both tests.
    return e == u"ani" || e == u"cur" || e == u"dll" || e == u"exe" || e == u"ico";
}

bool isProgramName(const QString& name)
{
    const QString e = nameEnding(name);
    return e == u"exe" || e == u"bat" || e == u"com";
}

QString notAPictureLabel(const QString& name)
{
    const QString e = nameEnding(name);
    if (e == u"txt")
        return QStringLiteral("Text");
    if (e == u"rtf")
        return QStringLiteral("RTF");
    if (e == u"ico")
        return QStringLiteral("Icons");
    return QStringLiteral("Other");
}

QSize pictureExtents(double side, double pw, double ph)
{
    // A picture with a non-positive side takes the full width and a height of 0.
    if (pw <= 0 || ph <= 0)
        return QSize(int(side), 0);
    // The longer side fills the square. With side 1440, width 300 and height 600, the ratio 2
    // gives 720 x 1440. A square picture falls through to side x side.
    if (pw < ph)
        return QSize(int(std::trunc(side / (ph / pw))), int(side));
    return QSize(int(side), int(std::trunc(side / (pw / ph))));
}

QSize viewerSizeForPicture(QSize himetric, double p)
{
    // A zero height gives the fixed 82 x 42 pixels, whatever the width.
    if (himetric.height() == 0)
        return QSize(int(82 * p), int(42 * p));
    // The HIMETRIC numbers are used as twips unchanged, and only the margins are converted from
    // pixels.
    return QSize(int(himetric.width() + 50 * p), int(himetric.height() + 10 * p));
}

QSize viewerSizeFollowingList(QSize himetric, double ppi)
{
    // One pixel is 2540 / ppi HIMETRIC; at 96 ppi, the 50-pixel margin adds about 1322.9,
    // truncated together with the width.
    return QSize(int(himetric.width() + 50 * 2540.0 / ppi), int(himetric.height() + 10 * 2540.0 / ppi));
}

QSize iconGridViewerSize(int n, double p)
{
    const double u = 34 * p;
    // The row count is fractional. For n = 30, rows = 2.5, which gives 14u x 4.5u. For n = 12,
    // rows = 1 is not above 1, which gives 36u x 2u.
    const double rows = n / 12.0;
    if (rows > 1)
        return QSize(int(14 * u), int((2 + rows) * u));
    return QSize(int(3 * n * u), int(2 * u));
}

// Cells wrap after 13: index 14 sits at (34, 34).
QSize iconGridCell(int index) { return QSize(34 * (index % 13), 34 * (index / 13)); }

QString fileLengthText(qint64 length)
{
    QString digits = QString::number(length);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each group of three counted from the right: "1234" gets one at i =
        // 1, giving "1,234".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    // "#,###" shows nothing for zero; a zero-length file never reaches this panel.
    if (length == 0)
        out.clear();
    return out + QStringLiteral(" Bytes ");
}

QString attributetext(int a)
{
    // Only one 32 is taken off: 33 gives Read-only, and 64 becomes 32 and is shown as the number
    // "32".
    if (a >= 32)
        a -= 32;
    switch (a) {
    case 0: return QStringLiteral("Normal");
    case 1: return QStringLiteral("Read-only");
    case 2: return QStringLiteral("Hidden");
    case 3: return QStringLiteral("Hidden/Read-only");
    case 4: return QStringLiteral("System");
    case 5: return QStringLiteral("System/Read-only");
    case 6: return QStringLiteral("Hidden/System");
    case 7: return QStringLiteral("Hidden/Read-only/System");
    default: return QString::number(a);
    }
}

}  // namespace fern
