/*
 * Wraps MappedBytes for Qt callers: the QString path goes to file-system bytes, and FileFailure is
 * rethrown as AppError.
 */
#include "mappedfile.h"

#include "apperror.h"

#include <QFile>

namespace fern {

MappedFile::MappedFile(const QString& path)
{
    try {
        bytes_ = std::make_unique<MappedBytes>(QFile::encodeName(path).toStdString());
    } catch (const FileFailure& f) {
        throw AppError(f.number);
    }
}

}  // namespace fern
