// SPDX-License-Identifier: GPL-3.0-or-later
#include "setdirfrm.h"

#include "apperror.h"
#include "dialoggeometry.h"
#include "dialogseam.h"
#include "dirlistbox.h"
#include "drivelistbox.h"
#include "drives.h"
#include "form2.h"
#include "settingsstore.h"
#include "userfolders.h"
#include "windowframe.h"
#include "windownames.h"
#include "windowregistry.h"

#include <algorithm>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fern {

setdirfrm::setdirfrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(windowname::extractFolder);
    setWindowTitle(QStringLiteral("Set Default Extract-to Folder"));
    makeFixedDialog(this, false);

    setFont(dialogFont());
    Drive1 = new DriveListBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1 = new DirListBox(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Label1 = new QLabel(QStringLiteral("Default Extract-to Folder:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    static const char* captions[2] = {"OK", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[size_t(i)] = b;
    }
    layOut();

    connect(Drive1, &DriveListBox::driveChanged, this, &setdirfrm::Drive1_Change);
    connect(Dir1, &DirListBox::pathChanged, this, &setdirfrm::Dir1_Change);
    connect(Dir1, &DirListBox::openFailed, this,
            [](int number, const QString& description) { errorBox(QStringLiteral("Disk Error"), AppError(number, description)); });
}

// The design's places in twips, top to bottom, all of the full width but the buttons. The
// design's heights add up to its outer height, title bar included, so the folder list gives up
// what the frame and taller controls take, keeping at least a few rows, and the buttons stay
// inside the window.
void setdirfrm::layOut()
{
    const QMargins frame = windowFrameMargins(this);
    laidOutWith_ = frame;
    const int full = twipsToPixels(3615);
    const int driveHeight = std::max(Drive1->sizeHint().height(), twipsToPixels(315));
    const int labelHeight = std::max(Label1->sizeHint().height(), twipsToPixels(255));
    const int textHeight = std::max(Text1->sizeHint().height(), twipsToPixels(285));
    const int bh = std::max(twipsToPixels(375), Command1[0]->sizeHint().height());
    const int gaps = twipsToPixels(30) + twipsToPixels(45) + twipsToPixels(60) + twipsToPixels(60);
    const int clientHeight = twipsToPixels(3990) - frame.top() - frame.bottom();
    const int dirHeight = std::max(clientHeight - driveHeight - labelHeight - textHeight - bh - gaps, 4 * fontMetrics().height());

    Drive1->setGeometry(0, 0, full, driveHeight);
    int y = driveHeight + twipsToPixels(30);
    Dir1->setGeometry(0, y, full, dirHeight);
    y += dirHeight + twipsToPixels(45);
    Label1->setGeometry(0, y, full, labelHeight);
    y += labelHeight;
    Text1->setGeometry(0, y, full, textHeight);
    y += textHeight + twipsToPixels(60);
    const int bw = twipsToPixels(1575), gap = full - 2 * bw;
    for (int i = 0; i < 2; ++i)
        Command1[size_t(i)]->setGeometry(i == 0 ? 0 : bw + gap, y, bw, bh);
    setFixedSize(std::max(full, twipsToPixels(3630) - frame.left() - frame.right()),
                 std::max(y + bh + twipsToPixels(60), clientHeight));
}

void setdirfrm::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Framed at last: laid out for the frame, centred again as the load step centred it.
    if (isVisible() && windowFrameMargins(this) != laidOutWith_) {
        layOut();
        centreOnScreen(this);
    }
}

void setdirfrm::Form_Load()
{
    // 1. Centre.
    centreOnScreen(this);

    // 2. The stored folder; when none is stored, the user's Pictures folder (an installed
    // program's own folder is not writable).
    const QString fallback = defaultSaveFolder();
    Text1->setText(readsetting(QStringLiteral("extractdir"), fallback));
    Text1->setToolTip(Text1->text());

    // 3. The lists move to it. A stored folder that is gone (or an unmounted drive) opens on
    // the fallback rather than on nothing.
    QString folder = Text1->text().isEmpty() ? fallback : Text1->text();
    if (!QFileInfo(folder).isDir())
        folder = fallback;
    showFolder(folder);
}

void setdirfrm::showFolder(const QString& folder)
{
    try {
        Drive1->setDrive(driveOfPath(folder, listDrives()));
        Dir1->setPath(folder);
    } catch (const AppError& e) {
        errorBox(QStringLiteral("Disk Error"), e);
    }
}

void setdirfrm::Drive1_Change()
{
    // The folder list moves to the chosen drive. A drive that cannot be read is reported
    // and the drive list goes back to the drive of the folder on view.
    try {
        checkDriveReadable(Drive1->drive());
        Dir1->setPath(Drive1->drive());
    } catch (const AppError& e) {
        Drive1->showDrive(driveOfPath(Dir1->path(), listDrives()));
        errorBox(QStringLiteral("Disk Error"), e);
    }
}

void setdirfrm::Dir1_Change()
{
    // The folder is shown as the file system spells it: the save dialogs open it later.
    Text1->setText(Dir1->path());
    Text1->setToolTip(Text1->text());
}

void setdirfrm::Command1_Click(int index)
{
    if (index == 0)
        writesetting(QStringLiteral("extractdir"), Text1->text());
    unloadWindow(this);
}

void setdirfrm::closeEvent(QCloseEvent* event)
{
    // Unload: the Settings dialog is usable again and shows what the store now holds.
    if (auto* settings = WindowRegistry::instance().existing<Form2>(windowname::settings)) {
        settings->setEnabled(true);
        const QString stored = readsetting(QStringLiteral("extractdir"));
        settings->Text1[16]->setText(stored);
        settings->Text1[16]->setToolTip(stored);
    }
    event->accept();
}

}  // namespace fern
