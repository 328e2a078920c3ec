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

private:
    std::unique_ptr<MappedBytes> bytes_;
};

}  // namespace fern
