// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which program a launcher starts for the current file, as pure functions: the "1/" rule,
// the editor chosen by the file-type label, the tool chosen by the extension, and the
// fallbacks of each launcher. The window reads the settings and starts what these give.

#include "programstarter.h"

#include <QString>
#include <array>
#include <optional>

namespace fern {

// The call for a program entry on a file. "1/" in front passes the file's bare name (the
// program then finds it in the listed folder, which becomes its working folder); otherwise
// the full path. The file is always one argument of its own after the entry's words.
// nullopt: the entry holds no program (an empty command line).
std::optional<ProgramCall> programCallFor(const QString& entry, const QString& fullPath, const QString& folder);

// What `editicon` does for a file-type label of panel 3.
struct EditorChoice {
    enum class Kind { Program, BuiltIn, Nothing } kind = Kind::Nothing;
    QString key;           // the setting holding the program entry
    QString fallback;      // the program when that setting is empty
    bool builtInWhenEmpty = false;  // "Icon": the built-in editor stands in for an empty entry
};
EditorChoice editorForLabel(const QString& label);

// ";" and the last three characters of the name, lower-cased, blanks trimmed.
QString extensionKey(const QString& name);
// The highest-numbered tool (1 to 5) whose ";"-prefixed extension list holds the key as a
// substring, exact letter case; 0 when none does.
int matchingTool(const std::array<QString, 5>& extensionLists, const QString& key);

// The Tools menu entry Index with its fallbacks: 0 "pbrush", 1 "write", 4 "notepad".
QString toolsMenuEntry(const std::array<QString, 11>& values, int index);

}  // namespace fern
