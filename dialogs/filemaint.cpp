// SPDX-License-Identifier: GPL-3.0-or-later
#include "filemaint.h"
#include "windowframe.h"

#include "apperror.h"
#include "dialoggeometry.h"
#include "dialogseam.h"
#include "fileactions.h"
#include "filelistbox.h"
#include "fileservices.h"
#include "mainwindowcontrols.h"
#include "nativenames.h"
#include "previewrules.h"
#include "programstarter.h"
#include "windownames.h"
#include "windowregistry.h"

#include <algorithm>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fern {

namespace {
const QString CR = QStringLiteral("\r");

QString indexed(const char* name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

// How the dialog looks for each action, by the option button's caption.
struct ActionLook {
    const char* caption;
    const char* sourceLabel;
    bool destination;  // the "To:" label, the box, the status bar and the frame
    bool destinationBrowse;
};
constexpr ActionLook looks[] = {{"Copy", "File to Copy:", true, true},
                                {"Move", "From:", true, true},
                                {"Rename", "From:", true, false},
                                {"Delete", "File to Delete:", false, false},
                                {"Run Program", "Program to Run:", false, false}};
}  // namespace

AttributeBar::AttributeBar(QWidget* parent) : QFrame(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < 2; ++i) {
        auto* p = new QLabel(this);
        p->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        p->setFrameShape(QFrame::StyledPanel);
        p->setFrameShadow(QFrame::Sunken);
        row->addWidget(p, 1);
        panels_[size_t(i)] = p;
    }
    panels_[0]->setText(QStringLiteral("File Attributes"));
}

QString AttributeBar::text(int index) const { return panel(index)->text(); }

Filemaint::Filemaint(QWidget* parent) : QDialog(parent)
{
    setObjectName(windowname::fileMaintenance);
    setWindowTitle(QStringLiteral("Fernscope - File Maintenance"));
    makeFixedDialog(this, true);
    setFont(dialogFont());

    Frame3 = new QGroupBox(QStringLiteral("Actions:"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* actions = new QGridLayout(Frame3);
    // Four option buttons in a row fill the design's width: thin margins and gaps.
    actions->setContentsMargins(2, 0, 2, 2);
    actions->setSpacing(2);
    actions->setVerticalSpacing(0);
    static const char* captions[5] = {"Copy", "Rename", "Delete", "Move", "Run Program"};
    static const int column[5] = {0, 1, 3, 2, 0};
    for (int i = 0; i < 5; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(captions[i]), Frame3);
        o->setObjectName(indexed("Option2", i));
        actions->addWidget(o, i == 4 ? 1 : 0, column[i], 1, i == 4 ? 2 : 1);
        connect(o, &QRadioButton::clicked, this, [this, i] { Option2_Click(i); });
        Option2[size_t(i)] = o;
    }

    Frame2 = buildFileArea(5, QStringLiteral("'From' Filename"),
                           QStringLiteral("Select 'From' Folder or Filename from a File Requester "));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Text1[5]->setReadOnly(true);
    Frame1 = buildFileArea(0, QStringLiteral("'TO' Filename"),
                           QStringLiteral("Select 'To' Folder or Filename from a File Requester"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1[1]->setText(QStringLiteral("To:"));

    auto* buttons = new QHBoxLayout;
    static const char* names[2] = {"OK", "Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(names[i]), this);
        b->setObjectName(indexed("Command1", i));
        b->setMinimumSize(twipsToPixels(1080), twipsToPixels(375));
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[size_t(i)] = b;
        if (i == 1)
            buttons->addStretch();
        buttons->addWidget(b);
    }
    Command1[0]->setAutoDefault(false);
    Command1[1]->setDefault(true);  // Enter cancels: nothing happens to a file by accident

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->setSpacing(4);
    layout->addWidget(Frame3);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    laidOutWith_ = setFixedOuterSize(this, 3975, 3300);
}

void Filemaint::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Framed at last: the design's outer size, centred again as the load step centred it.
    if (isVisible() && windowFrameMargins(this) != laidOutWith_) {
        laidOutWith_ = setFixedOuterSize(this, 3975, 3300);
        centreOnScreen(this);
    }
}

QFrame* Filemaint::buildFileArea(int index, const QString& boxTip, const QString& browseTip)
{
    auto* frame = new QFrame(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    auto* label = new QLabel(frame);
    label->setObjectName(indexed("Label1", index == 5 ? 0 : 1));
    QPalette highlight = label->palette();
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::Highlight));
    label->setPalette(highlight);
    Label1[index == 5 ? 0 : 1] = label;

    auto* bar = new AttributeBar(frame);
    bar->setObjectName(indexed("StatusBar1", index));
    StatusBar1[size_t(index)] = bar;

    auto* box = new QLineEdit(frame);
    box->setObjectName(indexed("Text1", index));
    box->setToolTip(boxTip);
    Text1[size_t(index)] = box;
    connect(box, &QLineEdit::textChanged, this, [this, index] { Text1_Change(index); });

    auto* browse = new QPushButton(QStringLiteral("..."), frame);
    browse->setObjectName(indexed("Command2", index));
    browse->setFont(browseButtonFont());
    browse->setToolTip(browseTip);
    browse->setAutoDefault(false);
    browse->setFixedWidth(std::max(twipsToPixels(375), browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 8));
    Command2[size_t(index)] = browse;
    connect(browse, &QPushButton::clicked, this, [this, index] { Command2_Click(index); });

    grid->addWidget(label, 0, 0);
    grid->addWidget(bar, 0, 1, 1, 2);
    grid->addWidget(box, 1, 0, 1, 2);
    grid->addWidget(browse, 1, 2);
    grid->setColumnStretch(1, 1);
    return frame;
}

void Filemaint::Form_Load()
{
    // 1.
    centreOnScreen(this);
    // 2. The main window's current file, as the list gives it: the bare name.
    MainWindowControls* form = loadedMainWindowControls();
    // The main window goes in step 3; its folder stays the one bare names are looked up in.
    listFolder_ = form ? form->listFolder() : currentFolder();
    if (form)
        listView_ = form->listView();
    Text1[5]->setText(form ? form->listFileName() : QString());
    // 3. The main window closes while the dialog is open. The program ends when its last
    // window closes, so the dialog is up before the main window goes.
    show();
    WindowRegistry::instance().unload(windowname::mainWindow);
    // 4.
    Option2[0]->setChecked(true);
    Option2_Click(0);
}

void Filemaint::Option2_Click(int index)
{
    action_ = index;
    const QString caption = Option2[size_t(index)]->text();
    for (const ActionLook& look : looks) {
        if (caption != QLatin1String(look.caption))
            continue;
        Label1[0]->setText(QString::fromLatin1(look.sourceLabel));
        Label1[1]->setEnabled(look.destination);
        Text1[0]->setEnabled(look.destination);
        Command2[0]->setEnabled(look.destinationBrowse);
        StatusBar1[0]->setEnabled(look.destination);
        Frame1->setEnabled(look.destination);
        if (caption == QLatin1String("Run Program"))
            filter_ = QStringLiteral("Programs (*.exe;*.com;*.bat)|*.exe;*.com;*.bat");
    }
}

void Filemaint::Command2_Click(int index)
{
    try {
        FileDialogCall call;
        call.mode = FileDialogCall::Mode::Open;
        call.mustExist = false;
        call.title = QStringLiteral("File Maintenance");
        call.filter = filter_;
        call.initialDir = Text1[size_t(index)]->text();
        std::optional<QString> chosen = dialogs().fileDialog(call);
        if (!chosen)
            return;
        // The name as the file system spells it: it is the file that is acted on.
        const std::optional<QString> name = recoverNativePath(*chosen);
        if (!name) {
            msgbox(*chosen + CR + QStringLiteral("More than one file has this name as the file requester shows it.") +
                       CR + QStringLiteral("Select the file in the main window's file list instead."),
                   MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("File Error"));
            return;
        }
        Text1[size_t(index)]->setText(*name);
    } catch (const AppError& e) {
        errorBox(QStringLiteral("File Error"), e);
    }
}

QString Filemaint::fullName(const QString& name) const
{
    if (name.isEmpty() || name.startsWith(u'/'))
        return name;
    return listFolder_.endsWith(u'/') ? listFolder_ + name : listFolder_ + u'/' + name;
}

void Filemaint::Text1_Change(int index)
{
    const QString name = fullName(Text1[size_t(index)]->text());
    if (name.isEmpty())
        return;
    int attributes = 0;
    if (isExistingFile(name)) {
        if (index == 0)
            return;  // an existing destination leaves its panel as it was
        try {
            attributes = fileAttributes(name);
        } catch (const AppError&) {
            attributes = 0;  // gone between the two looks
        }
    }
    StatusBar1[size_t(index)]->panel(2)->setText(attributetext(attributes) + u' ');
}

void Filemaint::invalidEntries()
{
    msgbox(QStringLiteral("Error!\rNo action taken.\rEnsure all entries are valid"), MsgButtons::Ok, MsgIcon::None,
           QStringLiteral("File Error"));
}

void Filemaint::reportFailure(const AppError& e)
{
    if (e.number() < 1)
        return;
    const QString text = e.number() == err::FileAlreadyOpen
                             ? QStringLiteral("File Open Error\rFile in Use")
                             : QStringLiteral("Error!\rNumber:") + QString::number(e.number()) + CR + e.description();
    msgbox(text, MsgButtons::Ok, MsgIcon::None, QStringLiteral("File Error"));
}

void Filemaint::Command1_Click(int index)
{
    if (index == 1) {
        showMainWindowNormal();
        unloadWindow(this);
        return;
    }
    const QString source = fullName(Text1[5]->text());
    const QString destination = fullName(Text1[0]->text());
    const QString caption = Option2[size_t(action_)]->text();
    const bool needsDestination = caption == QLatin1String("Copy") || caption == QLatin1String("Move") ||
                                  caption == QLatin1String("Rename");
    if (source.isEmpty() || (caption != QLatin1String("Run Program") && !isExistingFile(source))) {
        invalidEntries();
        return;
    }
    // Not in the design's checks: an empty destination, and a destination that is the source
    // itself under any of its names (which a copy-then-delete would have destroyed).
    if (needsDestination && (destination.isEmpty() || sameFile(source, destination))) {
        invalidEntries();
        return;
    }
    try {
        runAction(source, destination);
    } catch (const AppError& e) {
        reportFailure(e);  // the dialog stays open, the main window closed
        return;
    }
    // A file made beside the source, by its new name, becomes the current entry.
    if (needsDestination && isExistingFile(destination)) {
        const int slash = int(destination.lastIndexOf(u'/'));
        if (QDir::cleanPath(destination.left(std::max(slash, 1))) == QDir::cleanPath(listView_.folder))
            newName_ = destination.mid(slash + 1);
    }
    showMainWindowNormal();
    refreshMainWindowList();
    restoreMainWindowList();
    unloadWindow(this);
}

void Filemaint::runAction(const QString& source, const QString& destination)
{
    const QString caption = Option2[size_t(action_)]->text();
    auto ask = [](const QString& text, const QString& title) {
        return msgbox(text, MsgButtons::YesNo, MsgIcon::Stop, title) == MsgResult::Yes;
    };
    auto tell = [](const QString& text, const QString& title) {
        msgbox(text, MsgButtons::Ok, MsgIcon::Information, title);
    };
    // The names as the user gave them; a byte that is no text shows as U+FFFD.
    const QString sourceText = displayName(Text1[5]->text());
    const QString destinationText = displayName(Text1[0]->text());
    // The file a replacement really replaces: through a link, the file at its end.
    QString replacedText = destinationText;
    if (caption != QLatin1String("Delete") && caption != QLatin1String("Run Program")) {
        const QString replaced = replacedFile(destination);
        if (replaced != destination)
            replacedText = displayName(replaced);
    }
    const QString replaceQuestion = replacedText + CR + QStringLiteral("Replace this file?");
    const QString replaceTitle = QStringLiteral("Destination File Already Exists");

    if (caption == QLatin1String("Delete")) {
        if (ask(sourceText + CR + QStringLiteral("Delete this file?"), QStringLiteral("Confirm File Delete"))) {
            const Deletion done = deleteFile(source, [&] {
                // No trash can take it: deleting is for good, so it takes a second word, and
                // Enter keeps the file.
                MessageBoxCall call;
                call.title = QStringLiteral("Cannot Move to Trash");
                call.text = sourceText + CR + QStringLiteral("This file cannot be moved to the trash.") + CR +
                            QStringLiteral("Delete it permanently?");
                call.buttons = MsgButtons::YesNo;
                call.icon = MsgIcon::Stop;
                call.noIsDefault = true;
                return dialogs().messageBox(call) == MsgResult::Yes;
            });
            if (done != Deletion::Kept)
                tell(sourceText + CR + QStringLiteral(" was Deleted!"), QStringLiteral("File Deleted"));
        }
    } else if (caption == QLatin1String("Copy")) {
        if (isExistingFile(destination)) {
            if (ask(replaceQuestion, replaceTitle)) {
                copyFile(source, destination);
                refreshMainWindowList();
                tell(replacedText + CR + QStringLiteral(" Replaced!"), QStringLiteral("File Replaced"));
            }
        } else {
            copyFile(source, destination);
            tell(sourceText + CR + QStringLiteral(" was copied to ") + CR + destinationText,
                 QStringLiteral("File Copied"));
        }
    } else if (caption == QLatin1String("Move") || caption == QLatin1String("Rename")) {
        const bool move = caption == QLatin1String("Move");
        const QString title = move ? QStringLiteral("File Moved") : QStringLiteral("File Renamed");
        if (isExistingFile(destination)) {
            if (ask(replaceQuestion, replaceTitle)) {
                moveFile(source, destination, true);
                refreshMainWindowList();
                tell(move ? replacedText + CR + QStringLiteral(" Replaced!")
                          : sourceText + CR + QStringLiteral(" renamed to ") + destinationText,
                     title);
            }
        } else {
            moveFile(source, destination, false);
            tell(sourceText + CR + (move ? QStringLiteral(" moved to ") : QStringLiteral(" renamed to ")) + CR +
                     destinationText + CR,
                 title);
        }
    } else if (caption == QLatin1String("Run Program")) {
        // The file itself is the program: one argument, no shell, and a bare name means the
        // file in the listed folder, never a program found on the PATH. It starts there too.
        programStarter().start({source, {}, listFolder_});
        refreshMainWindowList();
    }
}

void Filemaint::refreshMainWindowList()
{
    // The main window is closed while the dialog is open: touching it loads it again, hidden.
    MainWindowControls* form = mainWindowControls();
    if (!form)
        return;
    try {
        form->refreshFileList();
    } catch (const AppError&) {
    }
}

void Filemaint::showMainWindowNormal()
{
    if (MainWindowControls* form = mainWindowControls())
        form->mainWidget()->showNormal();
}

void Filemaint::restoreMainWindowList()
{
    if (restored_ || listView_.folder.isEmpty())
        return;
    restored_ = true;
    MainWindowControls* form = mainWindowControls();
    if (!form)
        return;
    try {
        form->restoreFileList(listView_, newName_);
    } catch (const AppError&) {
        // The folder is gone or unreadable now: the list stays where the start-up put it.
    }
}

void Filemaint::closeEvent(QCloseEvent* event)
{
    // Unload, however the dialog closes: the main window comes back in its normal state,
    // its file list as the user left it.
    showMainWindowNormal();
    restoreMainWindowList();
    event->accept();
}

void Filemaint::reject() { Command1_Click(1); }

}  // namespace fern
