// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The classic error numbers and their descriptions, free of Qt so that the smallest tools
// report errors with the same words as the windows.

namespace fern {

namespace err {
constexpr int InvalidProcedureCall = 5;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIO = 57;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPicture = 481;
constexpr int Cancelled = 32755;
}  // namespace err


const char* classicErrorDescription(int number);
int classicErrorFromErrno(int errnoValue);

}  // namespace fern
