// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes and the file, colour and folder dialogs all pass through this seam.
// Production shows Qt's own dialogs; tests install a scripted stand-in that records every
// call with its exact texts and answers from a queue.

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace fern {

class AppError;

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Exclamation, Question, Stop };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageBoxCall {
    QString title;  // empty: the program's title is shown
    QString text;   // CR (\r) separates lines, exactly as the windows build it
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    bool noIsDefault = false;  // Yes/No boxes: Enter answers No (for a step that cannot be undone)
};

struct FileDialogCall {
    enum class Mode { Open, Save } mode = Mode::Open;
    QString title;
    QString filter;       // "Icon Files (*.ico)|*.ico|..." pairs as the windows give them
    int filterIndex = 1;  // 1-based, like the classic dialog
    QString initialDir;
    QString fileName;
    bool mustExist = true;  // Open only: false lets the user name a file that is not there yet
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    virtual MsgResult messageBox(const MessageBoxCall& call) = 0;
    // nullopt: the user cancelled (error 32755 for callers that treat it as one).
    virtual std::optional<QString> fileDialog(const FileDialogCall& call) = 0;
    // A colour dialog with `initial` preselected, titled `title` (empty: the default title).
    // It offers no part for defining custom colours.
    virtual std::optional<QColor> colorDialog(const QColor& initial, const QString& title = QString()) = 0;
    virtual std::optional<QString> folderDialog(const QString& title, const QString& initialDir) = 0;
};

// The seam in force; the Qt dialogs unless a test installed another one.
DialogSeam& dialogs();
// Installs a seam (not owned); nullptr restores the Qt dialogs.
void setDialogs(DialogSeam* seam);

// The title a box given none shows.
QString programTitle();

MsgResult msgbox(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                 const QString& title = QString());
// The standard error box: OK button, the place as title, the standard text.
void errorBox(const QString& title, const AppError& error);

// Production implementation, exposed so that main can name it.
class QtDialogs : public DialogSeam {
public:
    MsgResult messageBox(const MessageBoxCall& call) override;
    std::optional<QString> fileDialog(const FileDialogCall& call) override;
    std::optional<QColor> colorDialog(const QColor& initial, const QString& title = QString()) override;
    std::optional<QString> folderDialog(const QString& title, const QString& initialDir) override;
};

}  // namespace fern
