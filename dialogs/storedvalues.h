// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the Settings dialog reads the flags and `filters` the store holds; its numbers are read
// as every window reads them (settingvalues.h). The program only ever writes flags "0" or
// "1" and a `filters` of "0" and "1" characters; a value of another form can only come from
// outside, and it reads as absent, so that the dialog shows the key's default instead of a
// guess.

#include <QList>
#include <QPair>
#include <QString>
#include <array>

namespace fern {

// A check box state "0" or "1", else the default flag.
bool storedFlag(const QString& key, bool defaultValue);
// `filters` with its default "1"; a value holding anything but "0" and "1" reads as "1".
QString storedFilters();
// The text applysettings writes: one "0" or "1" per box, "All" first.
QString filtersText(const std::array<bool, 13>& boxes);

// The texts the dialog's controls stand for, key by key. What the controls showed when the
// dialog loaded (or last wrote) is kept beside what they show now, so that OK and Apply write
// only the keys the user changed there: a second running program may have changed the others
// since, and writing the dialog's older view of them would undo that.
using DialogValues = QList<QPair<QString, QString>>;
// The entries of now whose key is not in shown or holds another text there, in now's order.
DialogValues changedValues(const DialogValues& shown, const DialogValues& now);

}  // namespace fern
