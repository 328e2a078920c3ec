// SPDX-License-Identifier: GPL-3.0-or-later
#include "drives.h"

#include "nativenames.h"

#include <QFile>
#include <QSet>

namespace fern {

namespace {

// Matched against the type field exactly, so "fuse.gvfsd-fuse" is dropped while another FUSE type
// such as "fuse.sshfs" still counts as a drive.
bool isPseudoFileSystem(const QByteArray& type)
{
    static const QSet<QByteArray> pseudo = {
        "proc", "sysfs", "cgroup", "cgroup2", "devpts", "tmpfs", "devtmpfs", "securityfs",
        "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "bpf",
        "binfmt_misc", "autofs", "rpc_pipefs", "nsfs", "ramfs", "efivarfs", "selinuxfs",
        "fuse.gvfsd-fuse", "fuse.portal", "overlay", "squashfs", "nfsd", "devfs", "none"};
    return pseudo.contains(type);
}

// /proc/mounts writes blanks and other bytes in names as \ooo octal escapes.
QString decodeMountField(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash and the three characters after it become one byte when they read as octal,
        // as "/mnt/my\040disk" gives "/mnt/my disk".
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            int v = field.mid(i + 1, 3).toInt(&ok, 8);
            // Non-octal digits make toInt fail, and a value of 256 or more does not fit a byte: in
            // both cases the backslash is kept as a plain character.
            if (ok && v < 256) {
                out += char(v);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return fromNativeName(out);
}

// A function-local static, so listDrives and setDriveSource share one slot; it is empty until a
// source is installed.
std::function<QStringList()>& sourceSlot()
{
    static std::function<QStringList()> source;
    return source;
}

}  // namespace

QStringList drivesFromMounts(const QByteArray& mountsText)
{
    // Seeded with "/" so the root always comes first, and a "/" line in the mount text is then
    // skipped as a duplicate.
    QStringList drives{QStringLiteral("/")};
    for (const QByteArray& line : mountsText.split('\n')) {
        // simplified turns runs of blanks into single spaces; escaped blanks in names are \040 in
        // the text, so they never split a field.
        QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 3)
            continue;
        QByteArray device = f[0];
        QByteArray type = f[2];
        if (isPseudoFileSystem(type))
            continue;
        // A real or removable device, or a network share: its source names something.
        if (!device.startsWith('/') && !device.contains(':') && !device.startsWith("//"))
            continue;
        QString mountPoint = decodeMountField(f[1]);
        // A point mounted twice keeps only its first place in the list.
        if (!mountPoint.startsWith(u'/') || drives.contains(mountPoint))
            continue;
        drives << mountPoint;
    }
    return drives;
}

QString driveOfPath(const QString& path, const QStringList& drives)
{
    QString best = QStringLiteral("/");
    for (const QString& d : drives) {
        // d holds path when they are equal or path goes on with "/" right after d, so "/mnt/a"
        // does not hold "/mnt/ab", while "/" holds every absolute path; for "/media/usb/x" with
        // "/" and "/media/usb", the longer "/media/usb" wins.
        bool holds = path == d || (path.startsWith(d) && (d.endsWith(u'/') || path.at(d.size()) == u'/'));
        if (holds && d.size() > best.size())
            best = d;
    }
    return best;
}

QStringList listDrives()
{
    // An installed source replaces the mount table entirely.
    if (sourceSlot())
        return sourceSlot()();
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    // Without a readable mount table the root is the only drive.
    if (!mounts.open(QIODevice::ReadOnly))
        return {QStringLiteral("/")};
    return drivesFromMounts(mounts.readAll());
}

void setDriveSource(std::function<QStringList()> source) { sourceSlot() = std::move(source); }

}  // namespace fern

#include "apperror.h"
#include "nativenames.h"
#include <cerrno>
#include <dirent.h>

namespace fern {

void checkDriveReadable(const QString& drive)
{
    // Opened only to see that the mount point can be listed, then closed at once.
    DIR* d = ::opendir(nativeName(drive).constData());
    if (d) {
        ::closedir(d);
        return;
    }
    // errno is saved before anything else can change it.
    int e = errno;
    // Any other failure, including a vanished mount point or a device error, becomes
    // DeviceUnavailable.
    if (e == EACCES || e == EPERM)
        throw AppError(err::PermissionDenied);
    throw AppError(err::DeviceUnavailable);
}

}  // namespace fern
