/*
 * Turns error numbers into their classic descriptions, errno values and std::error_code values
 * into those numbers, and an AppError into the standard error text. errorFromErrno and
 * errorFromStd build on errorNumberFromErrno, so every failure ends up with some application
 * number.
 */
#include "apperror.h"

#include <cerrno>

namespace fern {

// Any number not listed falls to the generic description.
QString errorDescription(int number)
{
    switch (number) {
    case err::InvalidProcedureCall: return QStringLiteral("Invalid procedure call");
    case err::BadFileName: return QStringLiteral("Bad file name or number");
    case err::FileNotFound: return QStringLiteral("File not found");
    case err::FileAlreadyOpen: return QStringLiteral("File already open");
    case err::DeviceIO: return QStringLiteral("Device I/O error");
    case err::DiskFull: return QStringLiteral("Disk full");
    case err::DeviceUnavailable: return QStringLiteral("Device unavailable");
    case err::PermissionDenied: return QStringLiteral("Permission denied");
    case err::PathFileAccess: return QStringLiteral("Path/File access error");
    case err::PathNotFound: return QStringLiteral("Path not found");
    case err::InvalidPicture: return QStringLiteral("Invalid picture");
    case err::Cancelled: return QStringLiteral("Cancel was selected");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

// Any errno not listed, like the folder, existence and cross-device group above, becomes
// PathFileAccess.
int errorNumberFromErrno(int e)
{
    switch (e) {
    case ENOENT: return err::FileNotFound;
    case ENOTDIR: return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return err::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::DiskFull;
    case EIO: return err::DeviceIO;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case EHOSTDOWN: return err::DeviceUnavailable;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return err::BadFileName;
    case EBUSY:
    case ETXTBSY: return err::FileAlreadyOpen;
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EXDEV: return err::PathFileAccess;
    default: return err::PathFileAccess;
    }
}

AppError errorFromErrno(int e) { return AppError(errorNumberFromErrno(e)); }

AppError errorFromStd(const std::error_code& code)
{
    // Only the generic and system categories carry errno values; codes of any other category
    // become PathFileAccess.
    if (code.category() == std::generic_category() || code.category() == std::system_category())
        return errorFromErrno(code.value());
    return AppError(err::PathFileAccess);
}

QString standardErrorText(const AppError& e)
{
    // The parts are separated by \r, which QtDialogs::messageBox turns into line breaks before
    // showing.
    return QStringLiteral("An Error has occurred.\rNumber :%1\rDescription: %2").arg(e.number()).arg(e.description());
}

}  // namespace fern
