// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Settings dialog: every key of the settings store on six tabs. OK and Apply write, in
// one pass, the keys whose values the user changed in the dialog, and apply at once what the
// main window already uses: the file list's pattern, the Tools menu and the mask-colour
// swatch. Besides its controls the dialog keeps only what they showed when it loaded. The code is split by concern: form2.cpp builds the controls, form2_settings.cpp
// holds the load step, applysettings and the buttons' reactions.

#include "storedvalues.h"

#include <QDialog>
#include <QMargins>
#include <array>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace fern {

class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

    void Form_Load();
    void applysettings();

    void Command1_Click(int index);  // 0 OK, 1 Cancel, 2 Apply
    void Check_Click(int index);
    void Check1_Click(int index);
    void Command3_Click();
    void HScroll1_Change();
    void Command2_Click(int index);
    void dirlist_Click();

    // Controls, named as the design names them; an array element is "Name(index)".
    std::array<QPushButton*, 3> Command1{};
    QTabWidget* SSTab1 = nullptr;
    std::array<QCheckBox*, 9> Check1{};
    std::array<QCheckBox*, 13> Check{};
    QPushButton* Command3 = nullptr;
    QGroupBox* Frame2 = nullptr;  // Frame2(0)
    QLineEdit* Text2 = nullptr;   // Text2(0)
    std::array<QLabel*, 12> Label1{};
    std::array<QLineEdit*, 17> Text1{};  // Text1(15) does not exist
    std::array<QPushButton*, 10> Command2{};
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 4> Option1{};
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 3> Option2{};
    QLabel* Label4 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* dirlist = nullptr;

protected:
    void reject() override;  // Escape: as Cancel
    void moveEvent(QMoveEvent* event) override;

private:
    QWidget* buildProgramTab();
    QWidget* buildFiltersTab();
    QWidget* buildEditorsTab();
    QWidget* buildToolsTab();
    QWidget* buildIconsTab();
    QWidget* buildInstalledTab();
    QPushButton* browseButton(int index, QWidget* parent);
    void closeAndEnableMainWindow();
    DialogValues controlValues() const;

    DialogValues shown_;  // what the controls stood for when loaded or last written
    QMargins laidOutWith_;  // the window frame the size was worked out for
};

}  // namespace fern
