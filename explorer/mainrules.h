// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's text rules: the file list's pattern, the Tools menu captions, the
// "Contents of" captions and the status bar texts. Pure functions; the window applies them.

#include <QString>
#include <array>
#include <optional>

namespace fern {

inline constexpr const char* kWindowTitle = "Fernscope v2.1a";

// The twelve extension choices, in the Settings dialog's check-box order.
const std::array<QString, 12>& patternExtensions();

// The file list's pattern: "*.*" for all files, else ";*" + ext per chosen extension and
// ";" + extra when extra is not empty; "*.*" when that leaves nothing.
QString buildPatternText(bool allFiles, const std::array<bool, 12>& extensions, const QString& extra);

// Window caption for a pattern: the title, " - " and the pattern lower-cased.
QString windowCaption(const QString& pattern);

// Tools menu entries 0 to 10 from their program values (entry 5 always empty). nullopt: the
// entry is hidden; otherwise its caption (which may be empty for a "1/" program that is gone).
std::array<std::optional<QString>, 11> toolCaptions(std::array<QString, 11> values);
QString toolCaption(const QString& value, int entry);

// "Contents of " captions. At start-up long texts are shortened; later changes show them whole.
QString startupFolderCaption(const QString& folder);
QString startupDriveCaption(const QString& drive);
QString contentsCaption(const QString& text);

// Status bar panel 1: after a path change ("1 Object." / "n Objects.") or from showselection
// ("1 Object " / "n Objects ").
QString objectCountAfterPathChange(int count);
QString objectCountText(int count);

struct SelectionSummary {
    QString text, toolTip;
};
// Panel 2 for n selected entries, the current entry's index and the caller's zero text.
SelectionSummary selectionSummary(int selectedCount, int currentIndex, const QString& zeroText);

}  // namespace fern
