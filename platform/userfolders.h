// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where files the user writes go when no setting says otherwise.

#include <QString>

namespace fern {

// The desktop's Pictures folder (the XDG user folder), else the home folder: the first
// folder of a save dialog and the default extract-to folder. Never the program's own folder,
// which an installed program cannot write.
QString defaultSaveFolder();

}  // namespace fern
