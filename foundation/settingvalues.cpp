/*
 * Reads settings from the store as text and turns them into bounded integers or into the flags of
 * a filter choice.
 */
#include "settingvalues.h"

#include "settingsstore.h"

#include <algorithm>

namespace fern {

int settingInt(const QString& key, int defaultValue, int lo, int hi)
{
    QString text = readsetting(key, QString::number(defaultValue)).trimmed();
    bool ok = false;
    double v = text.toDouble(&ok);
    // v != v is true only for NaN, which std::clamp cannot order. Text that does not parse, or
    // parses to NaN, gives the default, itself clamped to [lo, hi].
    if (!ok || v != v)
        return std::clamp(defaultValue, lo, hi);
    // Clamping as a double keeps the int cast in range: "1e12" with hi 100 gives 100. A fraction
    // is truncated, so "7.9" gives 7.
    v = std::clamp(v, double(lo), double(hi));
    return int(v);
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
