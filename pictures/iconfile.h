// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The icons of a file, whatever holds them: icon groups of PE and NE executables and
// libraries, or the single icon of an ICO, CUR or ANI file. Recognised by content, not name.

#include "bytereader.h"
#include "exeresources.h"
#include "icontries.h"
#include "iconimage.h"
#include "iconlisting.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace fern {

class MappedFile;

// One file read once: an executable's resource directory is parsed a single time and serves
// every icon taken from it, so that taking all icons of a library costs what the library
// holds, not its icon count times that.
class IconFile {
public:
    // Over bytes that outlive this object.
    explicit IconFile(ByteView file);
    // Over the file at path, mapped while this object (or a copy) lives. Throws AppError
    // when it cannot be read.
    explicit IconFile(const QString& path);

    // The number of icons: groups of an executable, 1 for an ICO, CUR or ANI file that holds
    // an image, 0 otherwise. Nothing is decoded to count.
    int count() const { return count_; }
    // Icon index (from 0); nullopt when it is missing or cannot be decoded, also when
    // decoding it would take more memory than there is.
    std::optional<Icon> icon(int index) const;

private:
    void read();

    std::shared_ptr<const MappedFile> mapped_;
    ByteView file_;
    std::optional<ExeResources> exe_;
    // Every icon taken from the file shares it: images found bad are not decoded again.
    mutable IconTries tries_;
    int count_ = 0;
};

// The same for one look at a file.
int iconCountOf(ByteView file);
std::optional<Icon> iconOf(ByteView file, int index);

// The same for a path; unreadable files count 0 icons.
int iconCountOfFile(const QString& path);
std::optional<Icon> iconOfFile(const QString& path, int index);

}  // namespace fern
