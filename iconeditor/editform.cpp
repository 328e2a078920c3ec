// SPDX-License-Identifier: GPL-3.0-or-later
#include "editform.h"

#include "bufferrops.h"
#include "editoricons.h"
#include "editorrules.h"
#include "picturearea.h"
#include "screenmetrics.h"
#include "windownames.h"

#include <QAction>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <cmath>

namespace fern::editor {

namespace {
// Makes a centred label; the tool tip is set only when one is given, so passing null leaves the
// label without one.
QLabel* boxLabel(QWidget* parent, const char* name, const char* text, const char* tip = nullptr)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    if (tip)
        l->setToolTip(QString::fromLatin1(tip));
    return l;
}

// Makes a plain boxed frame that fills its own background, so showSwatch can colour it by setting
// the palette's Window colour.
QFrame* swatch(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    f->setAutoFillBackground(true);
    return f;
}

// A horizontal bar whose value is a palette index from 0 to 15, moved one index per page step;
// colscroll_Change and colscrolr_Change read that value.
QScrollBar* colourBar(QWidget* parent, const char* name)
{
    auto* s = new QScrollBar(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 15);
    s->setPageStep(1);
    return s;
}
}  // namespace

// The members model, state and session are declared in that order, so model and state are already
// built when session is constructed from them.
EditForm::EditForm(QWidget* parent)
    : QMainWindow(parent), session(model, state), magnifier_(QSize(kMagnifier, kMagnifier))
{
    setObjectName(windowname::editor);
    setWindowTitle(QStringLiteral("Tessel Editor [New Image]"));
    // A fixed border that can be minimised but not maximised.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The order matters: buildToolbars places its bars on the central widget buildControls sets,
    // buildMenus creates mnuEdit and the menu actions that wireCanvas and wireFiles connect, and
    // wireFiles also needs undopic.
    buildControls();
    buildToolbars();
    buildMenus();
    wireCanvas();
    wireSpecial();
    wireFiles();
}

EditForm::~EditForm() = default;

// Creates every child of the client area; placing them is left to Form_Resize.
void EditForm::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("editformClient"));
    setCentralWidget(client);
    // The window filters the client area's own events, so a double-click on the bare background
    // picks the line tool and a right-button release there opens the Edit menu as a popup.
    client->installEventFilter(this);

    // The big canvas shows model.canvas at kCanvas size; the three small boxes below show the
    // image, the undo copy and the copy buffer at kImageSize.
    editpic = new PictureArea(&model.canvas, kCanvas, client);
    editpic->setObjectName(QStringLiteral("editpic"));
    editpic->setCursor(Qt::CrossCursor);
    editpic->setMouseTracking(true);
    thumb1 = new PictureArea(&model.image, kImageSize, client);
    thumb1->setObjectName(QStringLiteral("thumb1"));
    thumb1->setToolTip(QStringLiteral("Image at real size"));
    undopic = new PictureArea(&model.undo, kImageSize, client);
    undopic->setObjectName(QStringLiteral("undopic"));
    undopic->setToolTip(QStringLiteral("Selecting Undo will replace the current Image with this Image"));
    clipbuffer = new PictureArea(&model.clip, kImageSize, client);
    clipbuffer->setObjectName(QStringLiteral("clipbuffer"));
    clipbuffer->setToolTip(QStringLiteral("This is what is currently in the Copy Buffer"));
    // The magnifier box draws magnifier_, a kMagnifier square Surface that refreshMagnifier
    // refills from the canvas around the mouse.
    Magnifypic = new PictureArea(&magnifier_, kMagnifier, client);
    Magnifypic->setObjectName(QStringLiteral("Magnifypic"));
    Text1 = boxLabel(client, "Text1", "Copy");
    Text2 = boxLabel(client, "Text2", "Actual");
    Text3 = boxLabel(client, "Text3", "Undo");

    // The image size lives in two hidden scroll bars that nothing changes.
    XSize = new QScrollBar(Qt::Horizontal, client);
    XSize->setObjectName(QStringLiteral("XSize"));
    YSize = new QScrollBar(Qt::Horizontal, client);
    YSize->setObjectName(QStringLiteral("YSize"));
    // Both bars take the range 8 to 384 and start at kImageSize, then are hidden, so they only
    // hold the value and are never shown.
    for (QScrollBar* s : {XSize, YSize}) {
        s->setRange(8, 384);
        s->setValue(kImageSize);
        s->hide();
    }

    // Command1's caption toggles between N and F in Command1_Click.
    Command1 = new QPushButton(QStringLiteral("N"), client);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(QFont(QStringLiteral("Arial"), 9));
    Command1->setToolTip(QStringLiteral("Flip/Nudge Button"));
    Command1->setFixedSize(22, 22);
    maskbtn = new QPushButton(QStringLiteral("Set Mask"), client);
    maskbtn->setObjectName(QStringLiteral("maskbtn"));
    maskbtn->setToolTip(QStringLiteral("Change the Transparent Colour"));
    maskbtn->setFixedSize(64, 22);
    Shape1 = swatch(client, "Shape1");
    Shape1->setFixedSize(17, 17);

    // colscroll feeds the left button colour and colscrolr the right one.
    colscroll = colourBar(client, "colscroll");
    colscrolr = colourBar(client, "colscrolr");
    curlcol = swatch(client, "curlcol");
    currcol = swatch(client, "currcol");

    // The status boxes under the canvas are labels with a plain box frame; the zoom label Label5
    // is made without this lambda and so gets no frame, only bold text.
    auto bottom = [client](const char* name, const char* text, const char* tip) {
        auto* l = boxLabel(client, name, text, tip);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        return l;
    };
    infoline = bottom("infoline", "Not Modified", nullptr);
    Label1 = bottom("Label1", "CX =32", "Current X");
    Label2 = bottom("Label2", "CX =32", "Current Y");
    Label3 = bottom("Label3", "LC=1", "Left Button Colour");
    Label4 = bottom("Label4", "RC=15", "Right Button Colour");
    Label5 = boxLabel(client, "Label5", "x4", "Zoom Level");
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);

    Text5 = new QLineEdit(client);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text5->setReadOnly(true);
    QFont helpTopic(QStringLiteral("Arial"));
    helpTopic.setPointSizeF(8.25);
    helpTopic.setBold(true);
    Text5->setFont(helpTopic);
    Text5->setToolTip(QStringLiteral("Current Help Topic"));
    Text4 = new QPlainTextEdit(client);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setReadOnly(true);
    Text4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text4->setToolTip(QStringLiteral("Help text"));
    // Both help boxes are filtered so that a shortcut the window's menus own is not kept by the
    // read-only text box.
    Text5->installEventFilter(this);
    Text4->installEventFilter(this);
}

// Builds the three tool bars; each button becomes a QAction kept in actions_ under its key, so
// action(key) finds it later.
void EditForm::buildToolbars()
{
    QWidget* client = centralWidget();
    // The bars are fixed in place: they can be neither moved nor floated, and their icons are 16
    // pixels square.
    auto makeBar = [client](const char* name, Qt::Orientation o) {
        auto* bar = new QToolBar(client);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setOrientation(o);
        bar->setIconSize(QSize(16, 16));
        bar->setMovable(false);
        bar->setFloatable(false);
        return bar;
    };
    // twoState makes the button checkable; the tool buttons are checkable, and the colour pick
    // button and the editbar buttons are not.
    auto button = [this](QToolBar* bar, const char* key, const char* tip, bool twoState) {
        QAction* a = bar->addAction(editorIcon(QString::fromLatin1(key)), QString::fromLatin1(tip));
        a->setObjectName(QString::fromLatin1(key));
        a->setToolTip(QString::fromLatin1(tip));
        a->setCheckable(twoState);
        // The action is stored under its object name; inserting a name twice would replace the
        // earlier action in the map.
        actions_.insert(a->objectName(), a);
        return a;
    };

    editbar = makeBar("editbar", Qt::Horizontal);
    button(editbar, "newfile", "New Image", false);
    button(editbar, "openfile", "Load Image", false);
    editbar->addSeparator();
    button(editbar, "savefile", "Save Image", false);
    editbar->addSeparator();
    button(editbar, "docolour", "Colour Dialog", false);
    button(editbar, "dozoom", "Zoom", false);
    button(editbar, "do_undo", "Undo", false);
    // Each key is captured by value, so every click calls editbar_ButtonClick with its own
    // button's key.
    for (const char* key : {"newfile", "openfile", "savefile", "docolour", "dozoom", "do_undo"}) {
        const QString k = QString::fromLatin1(key);
        connect(action(k), &QAction::triggered, this, [this, k] { editbar_ButtonClick(k); });
    }

    NToolbar = makeBar("NToolbar", Qt::Horizontal);
    button(NToolbar, "nleft", "Nudge Left/Flip X Axis", false);
    button(NToolbar, "nup", "Nudge Up/Flip Y Axis", false);
    button(NToolbar, "ndown", "Nudge Down/Flip Y Axis", false);
    button(NToolbar, "nright", "Nudge Right/Flip X Axis", false);

    Toolbar = makeBar("Toolbar", Qt::Vertical);
    button(Toolbar, "getcolr", "Colour Pick tool", false);
    button(Toolbar, "doline", "Line/Box tool", true);
    button(Toolbar, "docircle", "Circle tool", true);
    button(Toolbar, "docut", "Copy tool", true);
    button(Toolbar, "dopaste", "Paste tool", true);
    button(Toolbar, "dofill", "Fill tool", true);
    // Every key ToolSelection::keys() yields must have an action added above, since action()
    // returns null for an unknown name.
    for (const QString& key : ToolSelection::keys())
        connect(action(key), &QAction::triggered, this, [this, key] { Toolbar_ButtonClick(key); });
    // The tool bar stands from the bottom of the client area up beside the picture boxes under
    // the magnifier; within the design's outer size it fits there only with its buttons packed
    // as tightly as the design's own.
    Toolbar->layout()->setContentsMargins(0, 0, 0, 0);
    // Zero margins and spacing pack the buttons edge to edge.
    Toolbar->layout()->setSpacing(0);
    // Each tool button is fixed at 22 by 22 pixels, the same size as Command1.
    for (const QString& key : ToolSelection::keys())
        if (QWidget* b = Toolbar->widgetForAction(action(key)))
            b->setFixedSize(22, 22);
    // adjustSize gives each bar the size its packed buttons need before the layout step places it.
    for (QToolBar* bar : {editbar, NToolbar, Toolbar})
        bar->adjustSize();
}

// Builds the File, Edit and Special menus and the Fernscope entry; menu actions go into actions_
// under their object names just as the tool bar buttons do.
void EditForm::buildMenus()
{
    // A shortcut is set only when keys is not empty, so entries made without keys have none.
    auto entry = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty())
            a->setShortcut(keys);
        actions_.insert(a->objectName(), a);
        return a;
    };
    auto separator = [](QMenu* menu) { menu->addSeparator(); };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    entry(file, "mnuFileNew", "&New", QKeySequence(Qt::CTRL | Qt::Key_N));
    separator(file);
    entry(file, "mnuFileOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O));
    entry(file, "mnuFileSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    entry(file, "mnuFileSaveAs", "Save &As", QKeySequence(Qt::CTRL | Qt::Key_A));
    separator(file);
    // Exit calls close, which runs closeEvent and its question about unsaved edits before the
    // window closes.
    QAction* exitEntry = entry(file, "mnuFileExit", "&Exit", QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exitEntry, &QAction::triggered, this, &QWidget::close);

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    entry(mnuEdit, "mnuEditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* zoom = entry(mnuEdit, "mnuEditZoom", "&Zoom", QKeySequence(Qt::Key_F1));
    separator(mnuEdit);
    QAction* line = entry(mnuEdit, "mnuEditLine", "&Line", QKeySequence(Qt::Key_F2));
    QAction* circle = entry(mnuEdit, "mnuEditCircle", "C&ircle", QKeySequence(Qt::Key_F3));
    separator(mnuEdit);
    QAction* cut = entry(mnuEdit, "mnuEditCut", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste = entry(mnuEdit, "mnuEditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    separator(mnuEdit);
    QAction* colour = entry(mnuEdit, "mnuEditColour", "Colou&r", QKeySequence(Qt::Key_F4));
    QAction* save = entry(mnuEdit, "mnuEditSave", "&Save", QKeySequence(Qt::Key_F5));
    // mnuEditSave is hidden in the menu bar's Edit menu; popupEditMenu shows it for the
    // right-click popup, and the menu's aboutToHide hides it again.
    save->setVisible(false);
    connect(zoom, &QAction::triggered, this, [this] { zoomStep(QStringLiteral("Change Zoom")); });
    connect(line, &QAction::triggered, this, [this] { selectToolFromMenu(QStringLiteral("doline")); });
    connect(circle, &QAction::triggered, this, [this] { selectToolFromMenu(QStringLiteral("docircle")); });
    connect(cut, &QAction::triggered, this, [this] { selectToolFromMenu(QStringLiteral("docut")); });
    connect(paste, &QAction::triggered, this, [this] { selectToolFromMenu(QStringLiteral("dopaste")); });
    // The Colour entry triggers the docolour button, so it reaches colourDialog through
    // editbar_ButtonClick.
    connect(colour, &QAction::triggered, this, [this] { action(QStringLiteral("docolour"))->trigger(); });

    mnuSpeciala = menuBar()->addMenu(QStringLiteral("&Special"));
    mnuSpeciala->setObjectName(QStringLiteral("mnuSpeciala"));
    // One entry per special operation, named from one up: the first is mnuSpecial(1), the second
    // mnuSpecial(2).
    for (size_t i = 0; i < specialOperations().size(); ++i) {
        const QByteArray name = QStringLiteral("mnuSpecial(%1)").arg(i + 1).toLatin1();
        entry(mnuSpeciala, name.constData(), specialOperations()[i].caption);
    }

    // Fernscope is an action placed straight on the menu bar, not a menu, so one click calls
    // mnuFernscope_Click.
    QAction* back = menuBar()->addAction(QStringLiteral("&Fernscope"));
    back->setObjectName(QStringLiteral("mnuFernscope"));
    actions_.insert(back->objectName(), back);
    connect(back, &QAction::triggered, this, &EditForm::mnuFernscope_Click);
}

// Converts pixels to twips with the screen's factor; at 15 twips per pixel, 10 pixels give 150
// twips.
double EditForm::twips(int px) const { return px * screenMetrics().twipsPerPixel(); }
// The inverse of twips, rounded to the nearest whole pixel; at 15 twips per pixel, 157 twips give
// 10.47, which rounds to 10 pixels.
int EditForm::pixels(double tw) const { return int(std::lround(tw / screenMetrics().twipsPerPixel())); }

}  // namespace fern::editor
