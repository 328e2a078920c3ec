// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names as the command-line tools print them, one record a line. A name may hold a
// newline or another control character, which would split or garble its line for a script
// reading the output: such a name is printed in single quotes the way a POSIX shell reads it
// back, each control character as a $'\ooo' part, as `ls` shows such names. Every other name
// is printed as it is. Qt-free: the small front end prints names too.

#include <string>

namespace fern {

std::string outputName(const std::string& name);

}  // namespace fern
