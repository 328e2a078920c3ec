// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MappedBytes for the windows: a QString path, failures as AppError.

#include "mappedbytes.h"

#include <QString>
#include <memory>

namespace fern {

class MappedFile {
public:
    // Throws AppError when the file cannot be opened or mapped.
    explicit MappedFile(const QString& path);
    ByteView bytes() const { return bytes_->bytes(); }
    // See MappedBytes: true when the file shrank under a read of bytes().
    bool shrank() const { return bytes_->shrank(); }
    // Throws AppError (invalid picture) when the file shrank while it was read: what was
    // made of its bytes is not the file's.
    void checkWhole() const;

private:
    std::unique_ptr<MappedBytes> bytes_;
};

}  // namespace fern
