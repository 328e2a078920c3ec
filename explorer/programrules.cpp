// SPDX-License-Identifier: GPL-3.0-or-later
#include "programrules.h"

#include <QFileInfo>

namespace fern {

std::optional<ProgramCall> programCallFor(const QString& entry, const QString& fullPath, const QString& folder)
{
    QString rest = entry;
    // Leading blanks are dropped first, so " 1/prog" still takes the bare-name rule.
    while (!rest.isEmpty() && rest.front().isSpace())
        rest.remove(0, 1);
    const bool bareName = rest.startsWith(QStringLiteral("1/"));
    if (bareName)
        rest.remove(0, 2);
    QStringList words = splitCommandLine(rest);
    if (words.isEmpty())
        return std::nullopt;
    ProgramCall call;
    // The first word is the program, and the file goes last. Entry "1/viewer -x" on "/p/a.gif"
    // gives viewer with "-x" and "a.gif".
    call.program = words.takeFirst();
    call.arguments = words;
    call.arguments << (bareName ? QFileInfo(fullPath).fileName() : fullPath);
    call.workingDirectory = folder;
    return call;
}

EditorChoice editorForLabel(const QString& label)
{
    using K = EditorChoice::Kind;
    struct Row {
        const char* label;
        EditorChoice choice;
    };
    // The label must match a row exactly, letter case included; an unknown label returns the
    // default choice, whose kind is Nothing.
    static const Row rows[] = {
        {"BitMap", {K::Program, QStringLiteral("peditor"), QStringLiteral("mspaint"), false}},
        {"MetaFile", {K::Program, QStringLiteral("meditor"), QStringLiteral("notepad"), false}},
        {"Text", {K::Program, QStringLiteral("teditor"), QStringLiteral("notepad"), false}},
        {"RTF", {K::Program, QStringLiteral("teditor"), QStringLiteral("write"), false}},
        {"AVI", {K::Program, QStringLiteral("heditor"), QStringLiteral("notepad"), false}},
        {"Other", {K::Program, QStringLiteral("heditor"), QStringLiteral("notepad"), false}},
        {"Icon", {K::Program, QStringLiteral("ieditor"), QString(), true}},
        {"Icons", {K::BuiltIn, QString(), QString(), false}},
    };
    for (const Row& r : rows)
        if (label == QLatin1String(r.label))
            return r.choice;
    return {};
}

// "Photo.GIF" gives ";gif"; the trim runs after the cut, so a trailing blank shortens the key.
QString extensionKey(const QString& name) { return u';' + name.right(3).toLower().trimmed(); }

int matchingTool(const std::array<QString, 5>& extensionLists, const QString& key)
{
    int found = 0;
    for (int k = 1; k <= 5; ++k)
        if ((u';' + extensionLists[size_t(k - 1)]).contains(key, Qt::CaseSensitive))
            found = k;  // a later tool replaces an earlier one
    return found;
}

QString toolsMenuEntry(const std::array<QString, 11>& values, int index)
{
    // An index outside 0 to 10 gives an empty entry.
    if (index < 0 || index > 10)
        return {};
    const QString& v = values[size_t(index)];
    if (!v.isEmpty())
        return v;
    // Only entries 0, 1 and 4 have fallbacks; the other empty entries stay empty.
    switch (index) {
    case 0: return QStringLiteral("pbrush");
    case 1: return QStringLiteral("write");
    case 4: return QStringLiteral("notepad");
    default: return {};
    }
}

}  // namespace fern
