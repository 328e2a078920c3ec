// SPDX-License-Identifier: GPL-3.0-or-later
#include "mappedfile.h"

#include "apperror.h"
#include "errornumbers.h"
#include "nativenames.h"

namespace fern {

MappedFile::MappedFile(const QString& path)
{
    try {
        // The path is turned into the file system's own bytes, so a name that is not valid UTF-8
        // still opens; each FileFailure keeps its number as the AppError.
        bytes_ = std::make_unique<MappedBytes>(nativeName(path).toStdString());
    } catch (const FileFailure& f) {
        throw AppError(f.number);
    }
}

void MappedFile::checkWhole() const
{
    if (shrank())
        throw AppError(err::InvalidPicture);
}

}  // namespace fern
