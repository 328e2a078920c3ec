// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drive list: mount points in a drop-down list. Setting the drive, by the user or by
// code, fires driveChanged, as the window's drive-change reaction expects.

#include <QComboBox>

namespace fern {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);

    QString drive() const { return currentText(); }
    // Shows drive (adding it when the list lacks it) and fires driveChanged when it differs.
    void setDrive(const QString& drive);
    // Shows drive without firing anything (used to undo a change that failed).
    void showDrive(const QString& drive);
    void reloadDrives();

signals:
    void driveChanged();

private:
    int indexFor(const QString& drive);
    QString shown_;
    bool quiet_ = false;
};

}  // namespace fern
