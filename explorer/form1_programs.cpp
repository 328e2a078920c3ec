// SPDX-License-Identifier: GPL-3.0-or-later
// Handing the current file to other programs: the editor of its type (`editicon`), the tool
// of its extension (`editother`), the Tools menu, the toolbar and the double-click in the
// file list. The dialogs' own entries are in form1_dialogs.cpp.

#include "form1.h"

#include "apperror.h"
#include "aviplayer.h"
#include "dialogseam.h"
#include "filelistbox.h"
#include "previewrules.h"
#include "programrules.h"
#include "programstarter.h"
#include "settingsstore.h"
#include "settingvalues.h"
#include "statuspanels.h"
#include "toolwindow.h"
#include "viewers.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <climits>

namespace fern {

namespace {
// Reads "runexecs" over the whole int range, so only a stored 1 turns running on; any other
// number, or none, means off.
bool runExecutables() { return settingInt(QStringLiteral("runexecs"), 0, INT_MIN, INT_MAX) == 1; }

void editRunErrorBox(const AppError& e)
{
    msgbox(QStringLiteral("An Error has occurred.\rCheck for valid Program name in Settings.\rNumber: %1\r"
                          "Description: %2")
               .arg(e.number())
               .arg(e.description()),
           MsgButtons::Ok, MsgIcon::None, QStringLiteral("Edit/Run Error"));
}
}  // namespace

// Starts the call; its working folder is the listed folder, ours stays as it is. A missing or failing program is reported and nothing
// else happens; otherwise the file is previewed again when the launcher asks for it.
void Form1::startCommand(const std::optional<ProgramCall>& call, bool previewAfter)
{
    try {
        // An empty call becomes an InvalidProcedureCall error, so it reaches the same Edit/Run box
        // as a program that fails to start.
        if (!call)
            throw AppError(err::InvalidProcedureCall);  // an empty command line
        programStarter().start(*call);
    } catch (const AppError& e) {
        editRunErrorBox(e);
        // A failed start returns before the re-preview, so the preview area stays as it was.
        return;
    }
    // editother and the Tools menu pass true; editicon passes false.
    if (previewAfter)
        File1_Click();
}

void Form1::openIconEditor(bool closeFirst)
{
    WindowRegistry& registry = WindowRegistry::instance();
    if (closeFirst)
        registry.unload(windowname::editor);  // it may ask about unsaved work first
    // The editor is shown, raised and activated only when the registry yields a window; a null
    // result does nothing.
    if (QWidget* editor = registry.window(windowname::editor)) {
        editor->show();
        editor->raise();
        editor->activateWindow();
    }
}

void Form1::editicon()
{
    const QString folder = file1->path();
    // With running switched on, a program is started in the listed folder instead of edited; only
    // a successful start refreshes the file list.
    if (isProgramName(picfname) && runExecutables()) {
        try {
            programStarter().start({picname, {}, folder});
        } catch (const AppError& e) {
            editRunErrorBox(e);
            return;
        }
        mnuFileRefresh_Click();
        return;
    }
    // The editor is picked from status panel 3's label; the Nothing kind goes through startCommand
    // with no call and so shows the Edit/Run error box.
    const EditorChoice choice = editorForLabel(StatusBar1->text(3));
    switch (choice.kind) {
    case EditorChoice::Kind::BuiltIn: openIconEditor(true); return;
    case EditorChoice::Kind::Nothing: startCommand(std::nullopt, false); return;
    case EditorChoice::Kind::Program: break;
    }
    QString entry = readsetting(choice.key);
    // An empty setting opens the built-in editor when the choice allows it, otherwise the choice's
    // fallback command is used.
    if (entry.isEmpty()) {
        if (choice.builtInWhenEmpty) {
            openIconEditor(true);
            return;
        }
        entry = choice.fallback;
    }
    startCommand(programCallFor(entry, picname, folder), false);
}

void Form1::editother()
{
    const QString folder = file1->path();
    // The five extension lists sit at indices 0 to 4, read from keys adv1ext to adv5ext.
    std::array<QString, 5> lists;
    for (int k = 1; k <= 5; ++k)
        lists[size_t(k - 1)] = readsetting(QStringLiteral("adv%1ext").arg(k));
    const QString key = extensionKey(picfname);
    std::optional<ProgramCall> call;
    // A non-zero result is the 1-based tool number; for example, a match in adv3ext launches the
    // command stored under adv3.
    if (int tool = matchingTool(lists, key)) {
        call = programCallFor(readsetting(QStringLiteral("adv%1").arg(tool)), picname, folder);
    } else if ((key == u";exe" || key == u";bat" || key == u";com") && runExecutables()) {
        call = ProgramCall{picname, {}, folder};
    } else {
        // Both a missing key and an empty stored value fall back to notepad.
        QString entry = readsetting(QStringLiteral("heditor"), QStringLiteral("notepad"));
        if (entry.isEmpty())
            entry = QStringLiteral("notepad");
        call = programCallFor(entry, picname, folder);
    }
    startCommand(call, true);
}

void Form1::mnuToolsTool_Click(int index)
{
    // One key per Tools index 0 to 10; index 5 has no key, its value stays empty and no action is
    // wired to it.
    static const char* keys[11] = {"peditor", "teditor", "meditor", "ieditor", "heditor", nullptr,
                                   "adv1",    "adv2",    "adv3",    "adv4",    "adv5"};
    if (index < 0 || index > 10)
        return;
    std::array<QString, 11> values;
    for (int i = 0; i < 11; ++i)
        if (keys[i])
            values[size_t(i)] = readsetting(QString::fromLatin1(keys[i]));
    // Only index 3 with an empty setting opens the built-in editor, and without closing an open
    // one first.
    if (index == 3 && values[3].isEmpty()) {
        openIconEditor(false);
        return;
    }
    startCommand(programCallFor(toolsMenuEntry(values, index), picname, file1->path()), true);
}

void Form1::Toolbar1_ButtonClick(const QString& key)
{
    if (key == u"edit") {
        editicon();
    } else if (key == u"about") {
        about_Click();
    } else if (key == u"activate") {
        // Panel 3 reads "Other" while editother picks the tool by the file's extension.
        StatusBar1->setText(3, QStringLiteral("Other"));
        editother();
    } else if (key == u"preview") {
        // With no current file, the preview is switched off, the viewer and tool window are hidden
        // only if they already exist, and the cleared preview is redrawn.
        if (!file1->fileName().isEmpty()) {
            previewpic();
            return;
        }
        action(QStringLiteral("preview"))->setChecked(false);
        WindowRegistry& registry = WindowRegistry::instance();
        if (QWidget* viewer = registry.existing(windowname::graphicViewer))
            viewer->hide();
        if (QWidget* tool = registry.existing(windowname::toolWindow))
            tool->hide();
        File1_Click();
    }
}

void Form1::File1_DblClick()
{
    // The default "2" toggles the preview, "0" edits, "1" hands the file to its tool; any other
    // value does nothing.
    const QString action = readsetting(QStringLiteral("dblclk"), QStringLiteral("2"));
    if (action == u"2") {
        // this-> is needed because the local string named action hides the member function.
        QAction* button = this->action(QStringLiteral("preview"));
        button->setChecked(!button->isChecked());
        previewpic();
    } else if (action == u"0") {
        editicon();
    } else if (action == u"1") {
        editother();
    }
}

void Form1::mnuFileedit_Click() { editicon(); }

void Form1::wireShowAndPrograms()
{
    // A pressed button takes the focus, as the show's stop rule expects of "Auto".
    autoBtn->setFocusPolicy(Qt::StrongFocus);
    connect(autoBtn, &QPushButton::clicked, this, [this] {
        autoBtn->setFocus();
        Auto_Click();
    });
    connect(gobtn, &QPushButton::clicked, this, &Form1::gobtn_Click);
    connect(file1, &FileListBox::entryDoubleClicked, this, &Form1::File1_DblClick);
    // Avi1 is cast to AviPlayer to reach its clicked and doubleClicked signals.
    connect(static_cast<AviPlayer*>(Avi1), &AviPlayer::clicked, this, &Form1::avi1_Click);
    connect(static_cast<AviPlayer*>(Avi1), &AviPlayer::doubleClicked, this, &Form1::Avi1_DblClick);
    // Connects the named action's triggered signal to the given slot.
    auto on = [this](const char* name, auto slot) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("mnuFileauto", [this] { mnuFileauto_Click(); });
    on("mnuFileedit", [this] { mnuFileedit_Click(); });
    on("mnuOptionsSShow", [this] { mnuOptionsSShow_Click(); });
    on("edit", [this] { Toolbar1_ButtonClick(QStringLiteral("edit")); });
    on("activate", [this] { Toolbar1_ButtonClick(QStringLiteral("activate")); });
    // Index 5 is skipped, matching the null key in mnuToolsTool_Click.
    for (int i = 0; i < 11; ++i)
        if (i != 5)
            connect(mnuToolsTool[size_t(i)], &QAction::triggered, this, [this, i] { mnuToolsTool_Click(i); });
}

}  // namespace fern
