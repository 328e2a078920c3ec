// SPDX-License-Identifier: GPL-3.0-or-later
#include "drivelistbox.h"

#include "drives.h"

namespace fern {

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent)
{
    reloadDrives();
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        // shown_ is the drive last reported. A change made while quiet_ is set, or a reselection
        // of the same text, fires nothing.
        if (quiet_ || currentText() == shown_)
            return;
        shown_ = currentText();
        emit driveChanged();
    });
}

void DriveListBox::reloadDrives()
{
    // Clearing and refilling move the index several times; quiet_ keeps those moves from firing
    // driveChanged.
    quiet_ = true;
    QString keep = shown_;
    clear();
    addItems(listDrives());
    // A kept drive that is no longer listed is appended by indexFor, so the box still shows it.
    if (!keep.isEmpty())
        setCurrentIndex(indexFor(keep));
    shown_ = currentText();
    quiet_ = false;
}

int DriveListBox::indexFor(const QString& drive)
{
    int i = findText(drive, Qt::MatchExactly);
    if (i < 0) {
        addItem(drive);
        i = count() - 1;
    }
    return i;
}

void DriveListBox::setDrive(const QString& drive)
{
    int i = indexFor(drive);
    // When the drive is already current and already reported, nothing changes and no signal fires.
    if (i == currentIndex() && shown_ == drive)
        return;
    setCurrentIndex(i);
}

void DriveListBox::showDrive(const QString& drive)
{
    quiet_ = true;
    // Setting shown_ as well means a later setDrive of the same drive is a no-op.
    setCurrentIndex(indexFor(drive));
    shown_ = drive;
    quiet_ = false;
}

}  // namespace fern
