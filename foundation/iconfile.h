#pragma once
// The icons of a file, whatever holds them: icon groups of PE and NE executables and
// libraries, or the single icon of an ICO, CUR or ANI file. Recognised by content, not name.

#include "bytereader.h"
#include "iconimage.h"
#include "iconlisting.h"

#include <QString>
#include <optional>
#include <vector>

namespace fern {

// The number of icons: groups of an executable, 1 for an ICO, CUR or ANI file that holds
// an image, 0 otherwise.
int iconCountOf(ByteView file);
// Icon index (from 0) of the file; nullopt when it is missing or cannot be decoded.
std::optional<Icon> iconOf(ByteView file, int index);

// The same for a path; unreadable files count 0 icons.
int iconCountOfFile(const QString& path);
std::optional<Icon> iconOfFile(const QString& path, int index);

}  // namespace fern
