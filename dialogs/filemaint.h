// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file maintenance dialog: copies, moves, renames or deletes one file, or starts a
// program file. The main window is closed while it is open and shown again when it closes.
// The file operations themselves are in fileactions.h.

#include "filelistbox.h"

#include <QDialog>
#include <QMargins>
#include <QFrame>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fern {

class AppError;

// A status bar of two panels: "File Attributes" and the file's attribute label.
class AttributeBar : public QFrame {
    Q_OBJECT
public:
    explicit AttributeBar(QWidget* parent = nullptr);
    QLabel* panel(int index) const { return panels_[size_t(index - 1)]; }  // 1 or 2
    QString text(int index) const;

private:
    std::array<QLabel*, 2> panels_{};
};

class Filemaint : public QDialog {
    Q_OBJECT
public:
    explicit Filemaint(QWidget* parent = nullptr);

    void Form_Load();
    void Option2_Click(int index);
    void Command2_Click(int index);  // browse: 5 source, 0 destination
    void Text1_Change(int index);
    void Command1_Click(int index);  // 0 OK, 1 Cancel

    int selectedAction() const { return action_; }

    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 5> Option2{};
    QFrame* Frame2 = nullptr;
    QFrame* Frame1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    std::array<AttributeBar*, 6> StatusBar1{};    // elements 0 and 5
    std::array<QLineEdit*, 6> Text1{};            // elements 0 and 5
    std::array<QPushButton*, 6> Command2{};       // elements 0 and 5
    std::array<QPushButton*, 2> Command1{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void moveEvent(QMoveEvent* event) override;

private:
    QMargins laidOutWith_;  // the window frame the size was worked out for
    QFrame* buildFileArea(int index, const QString& boxTip, const QString& browseTip);
    // A name as the boxes hold it, made full: a bare name is in the folder the main window's
    // file list showed, never in the process's current folder.
    QString fullName(const QString& name) const;
    void runAction(const QString& source, const QString& destination);
    void reportFailure(const AppError& e);
    void invalidEntries();
    void refreshMainWindowList();
    void showMainWindowNormal();

    // The main window's file list comes back as the user left it, with the new file current.
    void restoreMainWindowList();

    int action_ = 0;
    FileListBox::View listView_;  // the main window's file list when the dialog opened
    QString newName_;             // the name an action made in that list's folder
    bool restored_ = false;
    QString listFolder_;  // the file list's folder when the dialog opened
    QString filter_;  // the browse filter, set for good once "Run Program" is chosen
};

}  // namespace fern
