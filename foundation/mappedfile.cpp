#include "mappedfile.h"

#include "apperror.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

MappedFile::MappedFile(const QString& path) : file_(path)
{
    QFileInfo info(path);
    if (!info.exists())
        throw AppError(err::FileNotFound);
    if (info.isDir())
        throw AppError(err::PathFileAccess);
    // Only regular files are mapped or read: a FIFO or device would block or never end.
    if (!info.isFile())
        throw AppError(err::PathFileAccess);
    if (!file_.open(QIODevice::ReadOnly))
        throw AppError(file_.error() == QFileDevice::PermissionsError ? err::PermissionDenied : err::PathFileAccess);
    const qint64 size = file_.size();
    if (size <= 0)
        return;
    map_ = file_.map(0, size);
    if (map_) {
        view_ = ByteView(map_, size_t(size));
        return;
    }
    small_ = file_.readAll();
    view_ = ByteView(small_.constData(), size_t(small_.size()));
}

MappedFile::~MappedFile()
{
    if (map_)
        file_.unmap(map_);
}

}  // namespace fern
