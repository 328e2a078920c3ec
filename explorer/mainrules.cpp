// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainrules.h"

#include "fileservices.h"

namespace fern {

const std::array<QString, 12>& patternExtensions()
{
    static const std::array<QString, 12> ext = {
        QStringLiteral(".BMP"), QStringLiteral(".CPP"), QStringLiteral(".DLL"), QStringLiteral(".DOC"),
        QStringLiteral(".EXE"), QStringLiteral(".GIF"), QStringLiteral(".HTM"), QStringLiteral(".ICO"),
        QStringLiteral(".JPG"), QStringLiteral(".RTF"), QStringLiteral(".TXT"), QStringLiteral(".WMF")};
    return ext;
}

// All files wins over any extension. Otherwise the chosen extensions follow patternExtensions'
// order and the result keeps its leading ';', e.g. BMP and TXT with extra "a.b" give
// ";*.BMP;*.TXT;a.b".
QString buildPatternText(bool allFiles, const std::array<bool, 12>& extensions, const QString& extra)
{
    if (allFiles)
        return QStringLiteral("*.*");
    QString pattern;
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (extensions[i])
            pattern += QStringLiteral(";*") + patternExtensions()[i];
    }
    if (!extra.isEmpty())
        pattern += u';' + extra;
    return pattern.isEmpty() ? QStringLiteral("*.*") : pattern;
}

QString windowCaption(const QString& pattern)
{
    return QString::fromLatin1(kWindowTitle) + QStringLiteral(" - ") + pattern.toLower();
}

// A "1/" value is looked up without its prefix and gives an empty caption when nothing is found;
// other values fall back to the value itself. A '.' fourth from the end cuts the last four
// characters, and every entry but 3 is capitalised, e.g. an unfound "NOTEPAD.EXE" becomes
// "Notepad".
QString toolCaption(const QString& value, int entry)
{
    QString name;
    if (value.startsWith(QStringLiteral("1/")))
        name = existingFileName(value.mid(2)).trimmed();
    else if (QString real = existingFileName(value); !real.isEmpty())
        name = real.trimmed();
    else
        name = value;
    if (name.size() >= 4 && name.at(name.size() - 4) == u'.')
        name.chop(4);
    if (entry != 3 && !name.isEmpty())
        name = name.left(1).toUpper() + name.mid(1).toLower();
    return name;
}

// Entry 5 is cleared so it stays hidden, and entries 0, 1, 3 and 4 get defaults, so only 2 and 6
// to 10 can be hidden by an empty value.
std::array<std::optional<QString>, 11> toolCaptions(std::array<QString, 11> values)
{
    values[5].clear();
    if (values[0].isEmpty())
        values[0] = QStringLiteral("pbrush");
    if (values[1].isEmpty())
        values[1] = QStringLiteral("write");
    if (values[3].isEmpty())
        values[3] = QStringLiteral("Tessel Edit");
    if (values[4].isEmpty())
        values[4] = QStringLiteral("notepad");
    std::array<std::optional<QString>, 11> out;
    for (int i = 0; i < 11; ++i) {
        if (!values[size_t(i)].isEmpty())
            out[size_t(i)] = toolCaption(values[size_t(i)], i);
    }
    return out;
}

QString contentsCaption(const QString& text) { return QStringLiteral("Contents of ") + text; }

// A folder of 16 or more characters becomes "..." and its last 15; a drive that long keeps its
// first three.
QString startupFolderCaption(const QString& folder)
{
    return contentsCaption(folder.size() < 16 ? folder : QStringLiteral("...") + folder.right(15));
}

QString startupDriveCaption(const QString& drive)
{
    return contentsCaption(drive.size() < 16 ? drive : drive.left(3));
}

QString objectCountAfterPathChange(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Object.") : QStringLiteral(" Objects."));
}

// Differs from objectCountAfterPathChange only by a trailing space where that has a period.
QString objectCountText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Object ") : QStringLiteral(" Objects "));
}

// With one entry selected, the text shows the current index, not a count.
SelectionSummary selectionSummary(int selectedCount, int currentIndex, const QString& zeroText)
{
    if (selectedCount == 0)
        return {zeroText, zeroText};
    if (selectedCount == 1)
        return {QStringLiteral("Item %1 Selected ").arg(currentIndex), QStringLiteral("Item number of selected item")};
    return {QStringLiteral("%1 Items selected ").arg(selectedCount), QStringLiteral("Number of items selected")};
}

}  // namespace fern
