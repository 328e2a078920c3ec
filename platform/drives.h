// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives on Linux: "/" and each mounted file system of a real or removable device. The
// drive text is the mount point; the current drive is the mount point holding a folder.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace fern {

// Mount points worth showing, from the text of /proc/self/mounts, "/" first.
QStringList drivesFromMounts(const QByteArray& mountsText);
// The mount point among drives that holds path (the longest prefix); "/" when none does.
QString driveOfPath(const QString& path, const QStringList& drives);

// The drive list the program shows; tests may replace the source.
QStringList listDrives();
void setDriveSource(std::function<QStringList()> source);  // empty function restores /proc

}  // namespace fern

namespace fern {
// Throws AppError 68 (device unavailable) when the drive's mount point cannot be listed
// because it is gone or its device fails, 70 when access is refused.
void checkDriveReadable(const QString& drive);
}  // namespace fern
