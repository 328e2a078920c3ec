// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's files, undo and closing: New, Open, Save, Save As, `savepic`, Undo and the
// question about unsaved edits when the window closes.
//
// Three safeguards keep a user's work: a failed save is always reported (bitmaps too, in
// a "Bitmap Create Error" box); the "bmp" ending never replaces another existing file
// without asking; and closing a modified image whose save was cancelled or failed keeps
// the editor open, which also stops the main window's closing when that started it.

#include "editform.h"

#include "apperror.h"
#include "dialogseam.h"
#include "editorfiles.h"
#include "picturearea.h"
#include "picturewriters.h"
#include "screenmetrics.h"
#include "userfolders.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>

namespace fern::editor {

void EditForm::wireFiles()
{
    closingFilter_ = firstClosingFilter();
    // The menus reach the tool bar buttons, as the buttons do.
    auto viaButton = [this](const char* entry, const char* button) {
        const QString key = QString::fromLatin1(button);
        connect(action(QString::fromLatin1(entry)), &QAction::triggered, this, [this, key] { action(key)->trigger(); });
    };
    viaButton("mnuFileNew", "newfile");
    viaButton("mnuFileOpen", "openfile");
    viaButton("mnuFileSave", "savefile");
    viaButton("mnuEditSave", "savefile");
    viaButton("mnuEditUndo", "do_undo");
    connect(action(QStringLiteral("mnuFileSaveAs")), &QAction::triggered, this, [this] { fileSaveAs(); });
    connect(undopic, &PictureArea::clicked, this, [this] { action(QStringLiteral("do_undo"))->trigger(); });
}

bool EditForm::isModified() const { return modifiedState() == QLatin1String("Modified"); }

std::optional<QString> EditForm::askFileName(bool save, const QString& filter)
{
    FileDialogCall call;
    call.mode = save ? FileDialogCall::Mode::Save : FileDialogCall::Mode::Open;
    call.filter = filter;
    call.fileName = lastChosen_;
    if (save && lastChosen_.isEmpty())
        call.initialDir = defaultSaveFolder();  // not the folder the program happens to run in
    std::optional<QString> chosen = dialogs().fileDialog(call);
    if (chosen)
        lastChosen_ = *chosen;
    return chosen;
}

void EditForm::fileNew()
{
    if (isModified()
        && msgbox(QStringLiteral("Are you sure you want to lose all edits?"), MsgButtons::YesNo, MsgIcon::None,
                  QStringLiteral("New file"))
               != MsgResult::Yes)
        return;
    // The canvas takes the mask colour in force; the image keeps its own background, the
    // mask colour it had at start-up or at the last icon save.
    model.canvas.backColor = model.maskColour();
    model.canvas.clear();
    model.image.clear();
    model.picture = QImage();
    state.resetmark();
    setModified(QStringLiteral("Not modified"));
    setWindowTitle(editorCaption(QString()));
    setHelp(QStringLiteral("New File"));
    refreshAreas();
}

void EditForm::fileOpen()
{
    if (isModified()
        && msgbox(QStringLiteral("Are you sure you want to lose all edits?"), MsgButtons::YesNo, MsgIcon::None,
                  QStringLiteral("Open file"))
               != MsgResult::Yes)
        return;
    closingFilter_ = openFilter();
    const std::optional<QString> chosen = askFileName(false, openFilter());
    if (!chosen)
        return;
    try {
        // Nothing is changed until the file has been read as a picture.
        const double ppi = screenMetrics().pixelsPerInch;
        const Picture picture = loadPicture(*chosen, QSize(), ppi);
        const QImage opened = openedImage(picture, model.image.backColor, ppi);
        model.image.setImage(opened);
        model.picture = opened;
        if (needsSizeMessage(picture.himetric(), ppi))
            msgbox(QStringLiteral("Picture size is not 32x32 - will crop/expand image to 32x32."), MsgButtons::Ok,
                   MsgIcon::Information);
        model.redrawpic();
        model.reduceCanvasIntoImage();
        state.curfile = *chosen;
        setWindowTitle(editorCaption(fileTitle(*chosen)));
    } catch (const AppError& e) {
        if (e.number() == err::InvalidPicture)
            msgbox(QStringLiteral("Bad Picture File!"), MsgButtons::Ok, MsgIcon::None, QStringLiteral("Bad Picture"));
        else
            msgbox(QStringLiteral("Error!\rMsg Number: %1\r%2").arg(e.number()).arg(e.description()), MsgButtons::Ok,
                   MsgIcon::Stop, QStringLiteral("Error!"));
        refreshAreas();
        return;
    }
    setModified(QStringLiteral("Not Modified"));
    setHelp(QStringLiteral("Open File"));
    refreshAreas();
}

void EditForm::fileSave()
{
    if (state.curfile.isEmpty()) {
        fileSaveAs();
    } else {
        // Replacing the file the image came from (or was last saved to) is what Save means;
        // any other name the "bmp" ending makes is asked about before it is replaced.
        const QString current = state.curfile;
        if (!savesAsIcon(state.curfile))
            state.curfile = withBmpEnding(state.curfile);
        if (msgbox(QStringLiteral("Choose OK to save file to ") + state.curfile + u'.', MsgButtons::OkCancel)
            == MsgResult::Ok)
            savepic(current);
        else
            fileSaveAs();
    }
    state.resetmark();
    setHelp(QStringLiteral("Save current Image"));
}

bool EditForm::saveToChosenName(const QString& filter)
{
    closingFilter_ = filter;
    const std::optional<QString> chosen = askFileName(true, filter);
    if (!chosen)
        return false;
    const QString before = state.curfile;
    state.curfile = *chosen;
    const SaveOutcome outcome = savepic(*chosen);
    if (outcome == SaveOutcome::NotWritten)
        state.curfile = before;
    return outcome == SaveOutcome::Saved;
}

bool EditForm::fileSaveAs() { return saveToChosenName(saveAsFilter()); }

EditForm::SaveOutcome EditForm::savepic(const QString& confirmedName)
{
    const QString before = state.curfile;
    const bool icon = savesAsIcon(state.curfile);
    const QString target = icon ? state.curfile : withBmpEnding(state.curfile);
    if (target != confirmedName && QFileInfo::exists(target)
        && msgbox(replaceQuestion(target), MsgButtons::YesNo, MsgIcon::Exclamation, replaceQuestionTitle())
               != MsgResult::Yes)
        return SaveOutcome::NotWritten;
    state.curfile = target;
    try {
        if (icon) {
            const QRgb mask = model.maskColour();
            model.image.backColor = mask;
            const IconImage made = editorIcon(model.imageList, model.image.image(), mask);
            model.picture = iconOverMask(made, mask);
            model.image.setImage(model.picture);
            writeIcoFile(made, target);
            msgbox(QStringLiteral("Icon saved to \r") + target + u'.');
        } else {
            writeBmpFile(model.image.image(), target);
            msgbox(target + QStringLiteral(" saved as BMP file."));
        }
    } catch (const AppError& e) {
        model.imageList.clear();
        refreshAreas();
        if (icon) {
            errorBox(QStringLiteral("Icon Create Error"), e);
            return SaveOutcome::IconFailed;  // the new name stays, the modified state too
        }
        state.curfile = before;
        errorBox(QStringLiteral("Bitmap Create Error"), e);
        return SaveOutcome::NotWritten;
    }
    setModified(QStringLiteral("Not modified"));
    // The caption names the file just written, which the "bmp" ending may have renamed.
    setWindowTitle(editorCaption(fileTitle(target)));
    refreshMainFileList();
    refreshAreas();
    return SaveOutcome::Saved;
}

void EditForm::undo()
{
    model.image.setImage(model.undo.image());
    model.picture = model.image.image().copy();
    model.redrawpic();
    setHelp(QStringLiteral("Undo"));
    state.resetmark();
    refreshAreas();
}

void EditForm::refreshMainFileList()
{
    // The main window's own Refresh command re-reads its file list (and reports a folder
    // that can no longer be read); an editor without a main window has nothing to refresh.
    QWidget* main = WindowRegistry::instance().existing(windowname::mainWindow);
    if (auto* refresh = main ? main->findChild<QAction*>(QStringLiteral("mnuFileRefresh")) : nullptr)
        refresh->trigger();
}

void EditForm::closeEvent(QCloseEvent* event)
{
    if (isModified()) {
        const MsgResult answer =
            msgbox(QStringLiteral("Exit without Saving?"), MsgButtons::YesNo, MsgIcon::None, QStringLiteral("Exit"));
        // No means save first. Without a save that succeeded the editor stays open with the
        // image as it was, and a closing main window is told so by the refusal.
        if (answer != MsgResult::Yes && !saveToChosenName(closingFilter_)) {
            event->ignore();
            return;
        }
    }
    mnuFernscope_Click();
    event->accept();
}

}  // namespace fern::editor
