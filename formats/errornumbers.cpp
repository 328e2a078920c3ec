// SPDX-License-Identifier: GPL-3.0-or-later
#include "errornumbers.h"

#include <cerrno>

namespace fern {

using namespace err;

const char* classicErrorDescription(int number)
{
    // A number with no case here gets the generic application-defined description.
    switch (number) {
    case InvalidProcedureCall: return "Invalid procedure call";
    case BadFileName: return "Bad file name or number";
    case FileNotFound: return "File not found";
    case FileAlreadyOpen: return "File already open";
    case DeviceIO: return "Device I/O error";
    case FileAlreadyExists: return "File already exists";
    case DiskFull: return "Disk full";
    case DeviceUnavailable: return "Device unavailable";
    case PermissionDenied: return "Permission denied";
    case PathFileAccess: return "Path/File access error";
    case PathNotFound: return "Path not found";
    case InvalidPicture: return "Invalid picture";
    case Cancelled: return "Cancel was selected";
    default: return "Application-defined or object-defined error";
    }
}

int classicErrorFromErrno(int e)
{
    // Maps errno values onto the classic errors: missing entries, refusals including read-only
    // file systems, full storage and quota, absent devices, bad names and busy files.
    switch (e) {
    case ENOENT: return FileNotFound;
    case ENOTDIR: return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskFull;
    case EIO: return DeviceIO;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case EHOSTDOWN: return DeviceUnavailable;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return BadFileName;
    case EBUSY:
    case ETXTBSY: return FileAlreadyOpen;
    // Directory clashes, existing or non-empty targets and cross-device moves report a path/file
    // access error, as does every value not listed.
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EXDEV: return PathFileAccess;
    default: return PathFileAccess;
    }
}

}  // namespace fern
