// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about box: a picture, the program's read-me document and a contact line, closed
// with OK. The main window is disabled while it is up.

#include <QDialog>
#include <QMargins>

class QLabel;
class QPushButton;

namespace fern {

class RichTextBox;

class AboutForm : public QDialog {
    Q_OBJECT
public:
    explicit AboutForm(QWidget* parent = nullptr);

    // Load step: every step runs even when an earlier one failed; the last error is
    // reported once at the end.
    void Form_Load();
    void Command1_Click();

    QLabel* Image1 = nullptr;
    RichTextBox* RichTextBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

    // The read-me's place: "readme.rtf" in the program's folder, or where an installed
    // program keeps it (share/fernscope beside bin/).
    static QString readmePath();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void reject() override;

private:
    // Steps 2, 3 and 5 to 8: the box and its parts for the frame the window has now.
    void layOut();

    QMargins laidOutWith_;  // the frame the last layout knew
};

}  // namespace fern
