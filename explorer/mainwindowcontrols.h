// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the dialogs may do to the main window: read and restore its file list, refresh it, set
// its pattern and Tools menu, fill its mask-colour swatch, enable, raise or restore it. The
// dialogs change the main window through this alone, so that its controls may change without
// them.

#include "filelistbox.h"

#include <QString>
#include <array>

class QFrame;
class QWidget;

namespace fern {

class MainWindowControls {
public:
    // The file list: its folder, what the user sees of it, its current name.
    virtual QString listFolder() const = 0;
    virtual FileListBox::View listView() const = 0;
    virtual QString listFileName() const = 0;
    // Reads the folder again; throws AppError when it cannot be read.
    virtual void refreshFileList() = 0;
    // Back to view's folder and view, current made the current entry when listed; previews
    // the current entry when it is another one than before. Throws AppError as refreshing does.
    virtual void restoreFileList(const FileListBox::View& view, const QString& current) = 0;
    // Raises the main window with the file list focused.
    virtual void focusFileList() = 0;

    virtual void buildpattern(bool allFiles, const std::array<bool, 12>& extensions, const QString& extra) = 0;
    virtual void buildtools(const std::array<QString, 11>& values) = 0;
    virtual void hideToolsMenu() = 0;
    virtual QFrame* maskSwatch() = 0;

    // The window itself, for what every window does (enable, show normal).
    virtual QWidget* mainWidget() = 0;

protected:
    ~MainWindowControls() = default;
};

// The main window when it is loaded, else nullptr.
MainWindowControls* loadedMainWindowControls();
// The main window, loaded (hidden) when it is not: a dialog may outlive it.
MainWindowControls* mainWindowControls();

}  // namespace fern
