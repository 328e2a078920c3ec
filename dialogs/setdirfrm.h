// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The extract-to folder dialog: the drive and folder lists pick the folder in which the
// save dialogs of icon extraction and icon making open (`extractdir`). The Settings dialog
// disables itself to show it; closing it enables the Settings dialog again and refreshes
// its Extract-To box from the store.

#include <QDialog>
#include <QMargins>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fern {

class DirListBox;
class DriveListBox;

class setdirfrm : public QDialog {
    Q_OBJECT
public:
    explicit setdirfrm(QWidget* parent = nullptr);

    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void Command1_Click(int index);

    DriveListBox* Drive1 = nullptr;
    DirListBox* Dir1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 2> Command1{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}  // neither button is the cancel button
    void moveEvent(QMoveEvent* event) override;

private:
    void showFolder(const QString& folder);
    void layOut();

    QMargins laidOutWith_;  // the window frame the layout was worked out for
};

}  // namespace fern
