// SPDX-License-Identifier: GPL-3.0-or-later
// Browsing: drive, folder and file list reactions, the status bar's object count and
// selection summary, the file list's right-click menus, Refresh and the arrow keys; files
// and folders dropped on the window.

#include "form1.h"

#include "apperror.h"
#include "commandline.h"
#include "dialogseam.h"
#include "dirlistbox.h"
#include "drivelistbox.h"
#include "drives.h"
#include "filelistbox.h"
#include "fileuris.h"
#include "mainrules.h"
#include "settingsstore.h"
#include "settingvalues.h"
#include "statuspanels.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

namespace fern {

namespace {
bool slideShowRunning(const QPushButton* autoBtn) { return autoBtn->text() == QStringLiteral("Play"); }
}  // namespace

void Form1::Drive1_Change()
{
    QString drive = Drive1->drive();
    try {
        checkDriveReadable(drive);
        QString folder = lastFolderOnDrive_.value(drive, drive);
        if (driveOfPath(folder, listDrives()) != drive)
            folder = drive;
        try {
            Dir1->setPath(folder);
        } catch (const AppError&) {
            Dir1->setPath(drive);  // the remembered folder is gone: the drive's top
        }
        setCaption(Text2, contentsCaption(drive), true);
        olddrive = drive;
    } catch (const AppError& e) {
        if (e.number() == err::DeviceUnavailable) {
            msgbox(QStringLiteral("A Disk Error has occurred.\rNumber :%1\rDescription: %2")
                       .arg(e.number())
                       .arg(e.description()),
                   MsgButtons::Ok, MsgIcon::None, QStringLiteral("Disk Error"));
            if (olddrive != drive) {
                Drive1->setDrive(olddrive);  // runs the drive change again for the old drive
                return;
            }
        } else {
            errorBox(QStringLiteral("File Error"), e);
        }
        // The lists stay as they are; so does the drive they show.
        Drive1->showDrive(driveOfPath(Dir1->path(), listDrives()));
    }
}

void Form1::Dir1_Change()
{
    QString folder = Dir1->path();
    lastFolderOnDrive_[driveOfPath(folder, listDrives())] = folder;
    // The folder list has just read the folder: the file list is cut from the same reading.
    file1->setPath(folder, Dir1->listing());
    setCaption(Text1, contentsCaption(folder), true);
    file1->setFocus();
}

void Form1::showFolderError(const AppError& e)
{
    errorBox(QStringLiteral("File Error"), e);
}

void Form1::File1_PathChange()
{
    StatusBar1->setText(1, objectCountAfterPathChange(file1->listCount()));
    StatusBar1->setText(2, QStringLiteral("No items selected."));
    File1_Click();
}

void Form1::File1_PatternChange()
{
    setWindowTitle(windowCaption(file1->pattern()));
    File1_Click();
}

void Form1::File1_GotFocus()
{
    if (slideShowRunning(autoBtn) || file1->listCount() == 0)
        return;
    if (file1->listIndex() < 0)
        file1->setListIndex(0);
    else
        file1->setSelected(file1->listIndex(), true);
}

void Form1::showselection(const QString& zeroText)
{
    int count = file1->listCount();
    if (count > 0) {
        SelectionSummary s = selectionSummary(file1->selectedCount(), file1->listIndex(), zeroText);
        StatusBar1->setText(2, s.text);
        StatusBar1->setToolTip(2, s.toolTip);
    }
    StatusBar1->setText(1, objectCountText(count));
}

void Form1::File1_RightButtonUp(const QPoint& globalPos)
{
    if (readsetting(QStringLiteral("context2"), QStringLiteral("0")) != QStringLiteral("0")) {
        mnuTools->popup(globalPos);
        return;
    }
    int dblclk = settingInt(QStringLiteral("dblclk"), 0, 0, 2);
    mnuFile->setDefaultAction(dblclk == 0 ? action(QStringLiteral("mnuFilepreview"))
                                          : action(QStringLiteral("mnuFileedit")));
    mnuFile->popup(globalPos);
}

void Form1::mnuFileRefresh_Click()
{
    try {
        file1->refresh();
    } catch (const AppError& e) {
        showFolderError(e);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Right && Command1[1]->isVisible()) {
        Command1_Click(1);
        return true;
    }
    if (key->key() == Qt::Key_Left && Command1[0]->isVisible()) {
        Command1_Click(0);
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(w) &&
        !qobject_cast<DirListBox*>(w) && autoBtn->isVisible() && autoBtn->isEnabled()) {
        autoBtn->click();  // the window's default button
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::showEntry(const QString& file)
{
    const int row = file1->listIndexOf(file);
    if (row < 0)
        return;
    file1->setListIndex(row);
    file1->revealCurrent();  // a file far down a long folder is scrolled to
    File1_Click();
}

void Form1::openPath(const QString& path)
{
    // Read as the command line reads its argument, so that both land the same way.
    const CommandLine where = parseCommandLine({QStringLiteral("--"), path});
    if (where.action != CommandLine::Action::Start || where.folder.isEmpty())
        return;
    try {
        Dir1->setPath(where.folder);
    } catch (const AppError& e) {
        showFolderError(e);
        return;
    }
    Drive1->showDrive(driveOfPath(Dir1->path(), listDrives()));
    if (!where.file.isEmpty())
        showEntry(where.file);
}

namespace {
// The first local file or folder a drag carries.
QString droppedPath(const QMimeData* data)
{
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list")))
        return {};
    const QStringList paths = pathsOfUriList(data->data(QStringLiteral("text/uri-list")));
    return paths.isEmpty() ? QString() : paths.first();
}
}  // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QString path = droppedPath(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    activateWindow();
    openPath(path);
}

}  // namespace fern
