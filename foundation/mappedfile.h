#pragma once
// A file's bytes mapped read-only, so that readers touch only the pages they look at: the
// icon count of a 200 MB library costs what the count of a 1 MB one does.

#include "bytereader.h"

#include <QFile>
#include <QString>

namespace fern {

class MappedFile {
public:
    // Throws AppError when the file cannot be opened or mapped.
    explicit MappedFile(const QString& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    ByteView bytes() const { return view_; }

private:
    QFile file_;
    uchar* map_ = nullptr;
    QByteArray small_;
    ByteView view_;
};

}  // namespace fern
