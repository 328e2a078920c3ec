// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's way into the dialogs: Options "&Settings", Tools "File", the toolbar's
// "about", and the file-type boxes of the Settings dialog that the start-up reads. The
// dialogs live in their own library; they are reached by name through the window registry,
// and reach back through MainWindowControls.

#include "form1.h"

#include "dirlistbox.h"
#include "filelistbox.h"

#include "windownames.h"
#include "windowregistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace fern {

QString Form1::listFolder() const { return file1->path(); }
FileListBox::View Form1::listView() const { return file1->view(); }
QString Form1::listFileName() const { return file1->fileName(); }
void Form1::refreshFileList() { file1->refresh(); }

void Form1::restoreFileList(const FileListBox::View& view, const QString& current)
{
    // Made anew, the main window starts in the process's folder: back to the one it showed.
    if (file1->path() != view.folder)
        Dir1->setPath(view.folder);
    if (file1->restoreView(view, current))
        File1_Click();
}

void Form1::focusFileList()
{
    activateWindow();
    file1->setFocus();
}

void Form1::hideToolsMenu() { mnuTools->menuAction()->setVisible(false); }

void Form1::connectDialogEntries()
{
    connect(action(QStringLiteral("mnuOptionsSettings")), &QAction::triggered, this, &Form1::mnuOptionsSettings_Click);
    connect(action(QStringLiteral("mnuToolsFReq(11)")), &QAction::triggered, this, [this] { mnuToolsFReq_Click(11); });
    connect(action(QStringLiteral("about")), &QAction::triggered, this, &Form1::about_Click);
}

void Form1::mnuOptionsSettings_Click()
{
    QWidget* settings = WindowRegistry::instance().window(windowname::settings);
    if (!settings)
        return;
    // The dialog enables the main window again when it closes.
    setEnabled(false);
    settings->show();
    settings->raise();
    settings->activateWindow();
}

void Form1::mnuToolsFReq_Click(int)
{
    // The dialog's load step closes this window; nothing here may touch it afterwards.
    if (QWidget* maintenance = WindowRegistry::instance().window(windowname::fileMaintenance))
        maintenance->show();
}

void Form1::about_Click()
{
    // The box disables the main window itself when it loads.
    if (QWidget* about = WindowRegistry::instance().window(windowname::about))
        about->show();
}

std::array<bool, 12> Form1::settingsDialogExtensions(const std::array<bool, 12>& fallback)
{
    // The Settings dialog's boxes hold the file-type choices; reading them loads it, hidden.
    QWidget* settings = WindowRegistry::instance().window(windowname::settings);
    if (!settings)
        return fallback;
    std::array<bool, 12> chosen{};
    for (int i = 1; i <= 12; ++i) {
        auto* box = settings->findChild<QAbstractButton*>(QStringLiteral("Check(%1)").arg(i));
        chosen[size_t(i - 1)] = box ? box->isChecked() : fallback[size_t(i - 1)];
    }
    return chosen;
}

}  // namespace fern
