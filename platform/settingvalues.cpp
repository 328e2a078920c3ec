// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingvalues.h"

#include "settingsstore.h"

#include <algorithm>

namespace fern {

int settingInt(const QString& key, int defaultValue, int lo, int hi)
{
    // Only a whole number in range is a value the program could have written; anything else
    // (a fraction, a number out of range, text) reads as absent. Taking the nearest valid
    // value instead would turn a stray "2" in `startmin` into a minimised start.
    const QString text = readsetting(key, QString::number(defaultValue)).trimmed();
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < lo || v > hi)
        return std::clamp(defaultValue, lo, hi);
    return v;
}

FilterChoices filterChoicesFromSetting(const QString& filters)
{
    FilterChoices c;
    c.all = filters.startsWith(u'1');
    for (int i = 0; i < 12; ++i)
        c.extensions[size_t(i)] = filters.size() > i + 1 && filters.at(i + 1) == u'1';
    return c;
}

}  // namespace fern
