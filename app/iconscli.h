// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// fernscope-icons: batch listing, extraction and probing on the same engine as the main
// window. The commands write to the given streams so that tests can read what they print.

#include <QStringList>
#include <QTextStream>

namespace fern {

// Exit status: 0 every file handled, 1 some file could not be read, 2 usage error.
int runIconsCli(const QStringList& arguments, QTextStream& out, QTextStream& err);
// errIsTerminal: err is a terminal, where a long extraction shows its progress.
int runIconsCli(const QStringList& arguments, QTextStream& out, QTextStream& err, bool errIsTerminal);

}  // namespace fern
