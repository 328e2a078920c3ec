// SPDX-License-Identifier: GPL-3.0-or-later
// The load and unload steps of the main window, and the two rules the Settings dialog
// re-runs on apply: the file list's pattern and the Tools menu.

#include "form1.h"

#include "apperror.h"
#include "dirlistbox.h"
#include "drivelistbox.h"
#include "drives.h"
#include "filelistbox.h"
#include "mainrules.h"
#include "nativenames.h"
#include "palette16.h"
#include "screenmetrics.h"
#include "settingsstore.h"
#include "settingvalues.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace fern {

void Form1::Form_Load()
{
    // 1. The drive of the program's own folder.
    olddrive = driveOfPath(QCoreApplication::applicationDirPath(), listDrives());

    // 7. The file list's pattern from the file-type choices. Built before the lists start, so
    // that the first listing, and the object count it gives, already hold only matching files.
    FilterChoices choices = filterChoicesFromSetting(readsetting(QStringLiteral("filters"), QStringLiteral("1")));
    if (!choices.all)
        choices.extensions = settingsDialogExtensions(choices.extensions);
    buildpattern(choices.all, choices.extensions, readsetting(QStringLiteral("ufilters")));

    // The lists start on the process's current folder.
    QString start = currentFolder();
    try {
        Drive1->showDrive(driveOfPath(start, listDrives()));
        Dir1->setPath(start);
    } catch (const AppError&) {
        // An unreadable start folder: begin at the root instead.
        Drive1->showDrive(QStringLiteral("/"));
        try {
            Dir1->setPath(QStringLiteral("/"));
        } catch (const AppError&) {
        }
    }

    // 2, 3. How the program starts.
    bool sttessel = readsetting(QStringLiteral("sttessel"), QStringLiteral("0")) == QStringLiteral("1");
    if (sttessel) {
        // The icon editor comes with its own window; when it is built it is shown in front here.
        if (QWidget* editor = WindowRegistry::instance().window(windowname::editor)) {
            editor->show();
            editor->activateWindow();
        }
        startState_ = WindowState::Minimized;
    } else {
        startState_ = settingInt(QStringLiteral("startmin"), 0, 0, 1) == 1 ? WindowState::Minimized
                                                                             : WindowState::Normal;
    }

    // 4, 5. Size by the screen and centre.
    ScreenMetrics screen = screenMetrics();
    OuterSize outer = startupWindowSize(screen);
    TwipRect at = centredOnScreen(screen, outer);
    QSize deco = decoration();
    resize(std::max(1, pixels(outer.width) - deco.width()), std::max(1, pixels(outer.height) - deco.height()));
    move(pixels(at.left), pixels(at.top));

    // 6. The two "Contents of" captions, shortened when long.
    setCaption(Text1, startupFolderCaption(Dir1->path()), false);
    setCaption(Text2, startupDriveCaption(Drive1->drive()), false);

    // 8. The Tools menu.
    if (readsetting(QStringLiteral("addtools"), QStringLiteral("1")) == QStringLiteral("1"))
        buildtoolsFromSettings();
    else
        mnuTools->menuAction()->setVisible(false);

    // 9. The mask-colour swatch.
    setShape1Colour(palette16(settingInt(QStringLiteral("maskcol"), 0, 0, 15)));

    // 10. The caption.
    setWindowTitle(windowCaption(file1->pattern()));
}

void Form1::buildpattern(bool allFiles, const std::array<bool, 12>& extensions, const QString& extra)
{
    file1->setPattern(buildPatternText(allFiles, extensions, extra));
}

void Form1::buildtoolsFromSettings()
{
    static const char* keys[11] = {"peditor", "teditor", "meditor", "ieditor", "heditor", nullptr,
                                   "adv1",    "adv2",    "adv3",    "adv4",    "adv5"};
    std::array<QString, 11> values;
    for (int i = 0; i < 11; ++i) {
        if (keys[i])
            values[size_t(i)] = readsetting(QString::fromLatin1(keys[i]));
    }
    buildtools(values);
}

void Form1::buildtools(const std::array<QString, 11>& values)
{
    mnuTools->menuAction()->setVisible(true);
    const auto captions = toolCaptions(values);
    for (int i = 0; i < 11; ++i) {
        if (i == 5)
            continue;
        QAction* a = mnuToolsTool[size_t(i)];
        if (!captions[size_t(i)]) {
            a->setVisible(false);
            continue;
        }
        a->setText(*captions[size_t(i)]);
        a->setVisible(true);
    }
    mnuToolsTool[5]->setVisible(true);
}

bool Form1::unloadOthers(const QStringList& names)
{
    WindowRegistry& windows = WindowRegistry::instance();
    for (const QString& name : names) {
        windows.unload(name);
        // A window that refused to close (unsaved work kept) stops the shutdown.
        if (windows.existing(name))
            return false;
    }
    return true;
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    const QStringList order = {windowname::editor, windowname::settings,   windowname::extractFolder,
                               windowname::graphicViewer,  windowname::textViewer, windowname::toolWindow,
                               windowname::about};
    if (!unloadOthers(order)) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}

void Form1::mnuFileexit_Click()
{
    if (!unloadOthers({windowname::editor, windowname::graphicViewer, windowname::textViewer,
                       windowname::toolWindow, windowname::about}))
        return;
    close();
}

}  // namespace fern
