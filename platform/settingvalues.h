// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How stored texts are read as the numbers, flags and choices the program writes. Values of
// another form (text, fractions, numbers out of range) can only come from outside the program;
// they count as absent, so the reader's own default acts.

#include <QString>
#include <array>

namespace fern {

// The setting as an integer in [lo, hi], read the same by every window: a whole decimal
// number, optionally signed, with blanks around it ignored. The reader's default when absent,
// empty, of another form or out of range.
int settingInt(const QString& key, int defaultValue, int lo, int hi);

// The file-type choices that `filters` holds: character 1 is "All", characters 2 to 13 the
// extension boxes in their fixed order (box i is on when character i + 1 is "1").
struct FilterChoices {
    bool all = true;
    std::array<bool, 12> extensions{};
};
FilterChoices filterChoicesFromSetting(const QString& filters);

}  // namespace fern
