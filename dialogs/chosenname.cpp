#include "chosenname.h"

#include "nativenames.h"

#include <QStringList>
#include <dirent.h>

namespace fern {

namespace {
// A dialog may give one U+FFFD for a run of bad bytes or one for each: a run counts as one.
QString folded(const QString& shown)
{
    QString out;
    out.reserve(shown.size());
    for (const QChar c : shown) {
        if (c == QChar::ReplacementCharacter && out.endsWith(QChar::ReplacementCharacter))
            continue;
        out += c;
    }
    return out;
}

// Entries of folder that a dialog would show as name; an unreadable folder has none.
QStringList entriesShownAs(const QString& folder, const QString& name)
{
    QStringList found;
    DIR* dir = ::opendir(nativeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData());
    if (!dir)
        return found;
    const QString wanted = folded(name);
    while (const dirent* entry = ::readdir(dir)) {
        const QString candidate = fromNativeName(QByteArray(entry->d_name));
        if (folded(displayName(candidate)) == wanted)
            found << candidate;
    }
    ::closedir(dir);
    return found;
}
}  // namespace

std::optional<QString> chosenFileName(const QString& fromDialog)
{
    if (!fromDialog.contains(QChar::ReplacementCharacter))
        return fromDialog;
    const QStringList parts = fromDialog.split(u'/');
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        if (part.contains(QChar::ReplacementCharacter)) {
            const QStringList matches = entriesShownAs(path, part);
            if (matches.size() > 1)
                return std::nullopt;
            if (matches.size() == 1)
                part = matches.front();
        }
        path += i == 0 ? part : u'/' + part;
    }
    return path;
}

}  // namespace fern
