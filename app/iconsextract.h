// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `fernscope-icons extract`: the icons of one file, or of many files and folders at once, as
// ICO files holding every entry of a group byte for byte, one entry as ICO or PNG, or the
// bitmap the main window writes.

#include <QStringList>
#include <QTextStream>

namespace fern {

struct ExtractOutput {
    QTextStream& out;
    QTextStream& err;
    // Standard error is a terminal: a batch shows a progress line there.
    bool terminal = false;
};

// Exit status: 0 every file handled, 1 some file or icon could not be read or written,
// 2 usage error (usage is printed on err).
int extractIcons(const QStringList& args, const ExtractOutput& io, const char* usage);

}  // namespace fern
