#pragma once
// A regular file's bytes mapped read-only, so that readers touch only the pages they look
// at: the icon count of a 200 MB library costs what the count of a 1 MB one does. Free of
// Qt; failures carry the classic error number.

#include "bytereader.h"

#include <string>

namespace fern {

struct FileFailure {
    int number;  // classic error number
};

class MappedBytes {
public:
    // Throws FileFailure when path is missing, not a regular file, or cannot be read.
    explicit MappedBytes(const std::string& path);
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    ByteView bytes() const { return view_; }

private:
    void* map_ = nullptr;
    size_t size_ = 0;
    ByteView view_;
};

}  // namespace fern
