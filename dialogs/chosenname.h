#pragma once
// Names that come back from a file dialog. The dialog spells each byte of a file name that
// is no UTF-8 as U+FFFD, so the name it returns may not be the file the user picked: with
// "a<0xFF>.txt" and "a<U+FFFD>.txt" side by side both come back as the latter. The file
// system is asked which file the name stands for.

#include <QString>
#include <optional>

namespace fern {

// The name with the file system's own bytes: each part of the path that holds U+FFFD is
// matched against the entries of its folder as a dialog would show them. One match: that
// entry; none: the part as it is (a name still to be made); several: nullopt, since the
// name cannot tell them apart and must not be mapped to the wrong one.
std::optional<QString> chosenFileName(const QString& fromDialog);

}  // namespace fern
