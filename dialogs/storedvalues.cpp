// SPDX-License-Identifier: GPL-3.0-or-later
#include "storedvalues.h"

#include "settingsstore.h"

namespace fern {

bool storedFlag(const QString& key, bool defaultValue)
{
    // The default goes in as its own "0" or "1" text, so a missing key and a malformed one both
    // end at defaultValue; a stored "yes" or "2" also falls through to the last return.
    const QString text = readsetting(key, defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
    if (text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("0"))
        return false;
    return defaultValue;
}

QString storedFilters()
{
    const QString text = readsetting(QStringLiteral("filters"), QStringLiteral("1"));
    // A single character other than '0' or '1' replaces the whole value with the default "1"; for
    // example, "10x1" reads as "1".
    for (QChar c : text) {
        if (c != u'0' && c != u'1')
            return QStringLiteral("1");
    }
    return text;
}

QString filtersText(const std::array<bool, 13>& boxes)
{
    QString text;
    // The text has one character per box, in array order, so 13 boxes give 13 characters; only the
    // first box on gives "1000000000000".
    for (bool on : boxes)
        text += on ? u'1' : u'0';
    return text;
}

DialogValues changedValues(const DialogValues& shown, const DialogValues& now)
{
    DialogValues changed;
    for (const auto& [key, value] : now) {
        bool same = false;
        // An entry counts as unchanged only when shown holds the same key with the same text. Each
        // entry of now is checked on its own, so a key that appears twice can be kept twice.
        for (const auto& [shownKey, shownValue] : shown)
            same = same || (shownKey == key && shownValue == value);
        if (!same)
            changed.append({key, value});
    }
    return changed;
}

}  // namespace fern
