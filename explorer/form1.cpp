// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "animatedpicture.h"

#include "apperror.h"
#include "aviplayer.h"
#include "dirlistbox.h"
#include "drivelistbox.h"
#include "filelistbox.h"
#include "iconentrystrip.h"
#include "imagebox.h"
#include "imagelist.h"
#include "mainrules.h"
#include "nativenames.h"
#include "richtextbox.h"
#include "screenmetrics.h"
#include "settingsstore.h"
#include "statuspanels.h"
#include "surfacebox.h"
#include "windownames.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <cmath>

namespace fern {

// The order of steps matters. Controls are made children of the central widget, so it is set
// first. Toolbar1 is created in buildControls and filled in buildToolbar. buildMenus connects
// action("preview"), which buildToolbar registers.
Form1::Form1(QWidget* parent) : QMainWindow(parent), ImageList2(std::make_unique<ImageList>())
{
    setObjectName(windowname::mainWindow);
    // Files and folders dragged from a file manager open here, as the command line opens them.
    setAcceptDrops(true);
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1.client"));
    setCentralWidget(client);
    buildControls();
    buildToolbar();
    buildMenus();
    wireShowAndPrograms();
    // The design size is 6000 by 3735 twips. At 15 twips per pixel (96 DPI) that is 400 by 249
    // pixels.
    resize(pixels(6000), pixels(3735));
    // An application-wide filter sees the events of every object. The destructor removes it so it
    // never outlives the window.
    qApp->installEventFilter(this);
}

Form1::~Form1() { qApp->removeEventFilter(this); }

double Form1::twips(int px) const { return px * screenMetrics().twipsPerPixel(); }

// Rounds to the nearest pixel. At 15 twips per pixel, 2520 twips gives 168 pixels and 30 gives 2.
int Form1::pixels(double tw) const { return int(std::lround(tw / screenMetrics().twipsPerPixel())); }

void Form1::placeDesign(QWidget* w, double left, double top, double width, double height)
{
    place(w, {left, top, width, height});
}

void Form1::place(QWidget* w, const TwipRect& r)
{
    // Only width and height are clamped at zero. A negative left, such as Text2's -15 (-1 pixel),
    // is kept, so the control starts just past the edge.
    w->setGeometry(pixels(r.left), pixels(r.top), std::max(0, pixels(r.width)), std::max(0, pixels(r.height)));
}

void Form1::buildControls()
{
    QWidget* c = centralWidget();
    // Returns a plain QWidget pointer. This is why Avi1, assigned straight from it, is declared as
    // a QWidget. The other controls keep their own type by being assigned before named is called.
    auto named = [](QWidget* w, const char* name, const char* tip = nullptr) {
        w->setObjectName(QString::fromLatin1(name));
        if (tip)
            w->setToolTip(QString::fromLatin1(tip));
        return w;
    };
    auto button = [&](const char* name, const char* caption, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(caption), c);
        named(b, name, tip);
        // TabFocus only, so a click on a button does not take the focus away from the lists.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    QFont bold(QStringLiteral("Sans Serif"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);

    Toolbar1 = new QToolBar(c);
    named(Toolbar1, "Toolbar1");
    placeDesign(Toolbar1, 2520, 30, 1635, 390);

    Avi1 = named(new AviPlayer(c), "Avi1", "Click to Stop/Double Click to Play");
    placeDesign(Avi1, 5280, 2520, 495, 375);
    Avi1->hide();

    MakeIcon = button("MakeIcon", "Make Icon", "Convert Image to Icon");
    placeDesign(MakeIcon, 4560, 960, 975, 375);
    MakeIcon->hide();
    gobtn = button("gobtn", "Go!", nullptr);
    placeDesign(gobtn, 4320, 2640, 495, 375);
    gobtn->hide();
    Command1[0] = button("Command1(0)", "<", "Previous Image");
    Command1[0]->setFont(bold);
    placeDesign(Command1[0], 4200, 480, 375, 375);
    Command1[0]->hide();
    Command1[1] = button("Command1(1)", ">", "Next Image");
    Command1[1]->setFont(bold);
    placeDesign(Command1[1], 5640, 480, 375, 375);
    Command1[1]->hide();
    extractbtn = button("extractbtn", "Extract", "Extract Image to ICO or BMP file");
    placeDesign(extractbtn, 4560, 480, 975, 375);
    extractbtn->hide();

    dllpicbox = new SurfaceBox(c);
    named(dllpicbox, "dllpicbox", "Scaled Icon Preview");
    placeDesign(dllpicbox, 5040, 960, 855, 735);
    dllpicbox->hide();
    entrystrip = new IconEntryStrip(c);
    entrystrip->followHiding(dllpicbox);

    text3 = new RichTextBox(c);
    named(text3, "text3", "Non-Image Preview (Right Click for Menu)");
    placeDesign(text3, 4200, 1920, 735, 735);

    Frame1 = new QFrame(c);
    named(Frame1, "Frame1");
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    placeDesign(Frame1, 0, 0, 7590, 30);

    Drive1 = new DriveListBox(c);
    named(Drive1, "Drive1", "Current drive");
    placeDesign(Drive1, 15, 60, 2400, 315);

    // Each caption box starts as "Contents of", takes no focus and has its base painted in the
    // button colour.
    auto caption = [&](const char* name) {
        auto* t = new QLineEdit(QStringLiteral("Contents of"), c);
        named(t, name);
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        QPalette pal = t->palette();
        pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
        t->setPalette(pal);
        return t;
    };
    Text2 = caption("Text2");
    placeDesign(Text2, -15, 420, 2385, 315);
    Text1 = caption("Text1");
    placeDesign(Text1, 2430, 420, 1575, 315);

    autoBtn = button("auto", "Auto", "Show selected files in sequence");
    autoBtn->setDefault(true);
    placeDesign(autoBtn, 4080, 3000, 2025, 375);

    StatusBar1 = new StatusPanels(c, screenMetrics().twipsPerPixel());
    named(StatusBar1, "StatusBar1");
    placeDesign(StatusBar1, 0, 3420, 6000, 315);

    file1 = new FileListBox(c);
    named(file1, "file1", "File list (Right Click for Menu)");
    placeDesign(file1, 2400, 840, 1575, 2625);

    Dir1 = new DirListBox(c);
    named(Dir1, "Dir1", "Folders on current drive");
    placeDesign(Dir1, 0, 765, 2385, 2565);

    Label1 = new QLabel(QStringLiteral("Mask Colour:"), c);
    named(Label1, "Label1");
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(bold);
    placeDesign(Label1, 4200, 1680, 1215, 255);
    Label1->hide();

    Shape1 = new QFrame(c);
    named(Shape1, "Shape1");
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    // Shape1 fills its background, so the palette's Window colour is what shows as the swatch.
    setShape1Colour(Qt::white);
    placeDesign(Shape1, 5640, 1800, 255, 165);
    Shape1->hide();

    openpic = new ImageBox(c);
    named(openpic, "openpic", "Scaled Image Prevew");
    placeDesign(openpic, 3840, 480, 540, 540);

    connect(Drive1, &DriveListBox::driveChanged, this, &Form1::Drive1_Change);
    connect(Dir1, &DirListBox::pathChanged, this, &Form1::Dir1_Change);
    // The folder list reports failures as a number and a description, which are wrapped into an
    // AppError for the message.
    connect(Dir1, &DirListBox::openFailed, this,
            [this](int number, const QString& description) { showFolderError(AppError(number, description)); });
    connect(file1, &FileListBox::pathChanged, this, &Form1::File1_PathChange);
    connect(file1, &FileListBox::patternChanged, this, &Form1::File1_PatternChange);
    connect(file1, &FileListBox::entryClicked, this, &Form1::File1_Click);
    connect(file1, &FileListBox::focusArrived, this, &Form1::File1_GotFocus);
    connect(file1, &FileListBox::rightButtonReleased, this, &Form1::File1_RightButtonUp);
    connect(dllpicbox, &SurfaceBox::clicked, this, &Form1::dllpicbox_Click);
    connect(extractbtn, &QPushButton::clicked, this, &Form1::extractbtn_Click);
    connect(entrystrip, &IconEntryStrip::entryChosen, this, &Form1::entrystrip_Choose);
    connect(MakeIcon, &QPushButton::clicked, this, &Form1::MakeIcon_Click);
    // Both arrow buttons share one handler, which gets 0 for previous and 1 for next.
    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
}

void Form1::setCaption(QLineEdit* box, const QString& text, bool asToolTip)
{
    // Captions show folder names: bytes that are not UTF-8 show as U+FFFD.
    const QString shown = displayName(text);
    box->setText(shown);
    box->setCursorPosition(0);  // show the beginning, as a caption does
    // The tooltip carries the whole shown text for when the box is too narrow.
    if (asToolTip)
        box->setToolTip(shown);
}

void Form1::setShape1Colour(const QColor& colour)
{
    QPalette pal = Shape1->palette();
    pal.setColor(QPalette::Window, colour);
    Shape1->setPalette(pal);
}

void Form1::buildToolbar()
{
    struct Button {
        const char* key;
        QStyle::StandardPixmap icon;
        const char* tip;
        bool twoState;
    };
    // Only "preview" is two-state; its checked state is read back when it is triggered. Icons come
    // from the current style's standard pixmaps.
    static const Button buttons[4] = {
        {"about", QStyle::SP_MessageBoxInformation, "Help/About Fernscope", false},
        {"preview", QStyle::SP_FileDialogContentsView, "Actual-size View for selected file", true},
        {"edit", QStyle::SP_FileDialogDetailedView, "Run defined Editor for selected file", false},
        {"activate", QStyle::SP_MediaPlay, "Activate related program (see Tools Settings)", false}};
    Toolbar1->setIconSize(QSize(16, 16));
    for (const Button& b : buttons) {
        QAction* a = Toolbar1->addAction(style()->standardIcon(b.icon), QString());
        a->setObjectName(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromLatin1(b.tip));
        a->setCheckable(b.twoState);
        // Entries are keyed by object name, and a later insert under the same name would replace
        // the earlier one. The menu code finds "preview" here.
        actions.insert(a->objectName(), a);
    }
}

void Form1::buildMenus()
{
    auto entry = [this](QMenu* menu, const QString& name, const char* caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        // Entries made without a key get no shortcut at all, rather than an empty one.
        if (!key.isEmpty())
            a->setShortcut(key);
        actions.insert(name, a);
        return a;
    };
    // Separators are recorded in actions under a name too, like the entries.
    auto separator = [this](QMenu* menu, const QString& name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(name);
        actions.insert(name, a);
        return a;
    };

    // The menu is titled Options but named mnuFile, and its own action is stored under that name.
    mnuFile = menuBar()->addMenu(QStringLiteral("&Options"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    actions.insert(QStringLiteral("mnuFile"), mnuFile->menuAction());
    entry(mnuFile, QStringLiteral("mnuFileauto"), "&Auto", QKeySequence(Qt::CTRL | Qt::Key_A));
    entry(mnuFile, QStringLiteral("mnuFileedit"), "&Edit", QKeySequence(Qt::CTRL | Qt::Key_E));
    entry(mnuFile, QStringLiteral("mnuFilepreview"), "&Preview", QKeySequence(Qt::CTRL | Qt::Key_P));
    entry(mnuFile, QStringLiteral("mnuOptionsSShow"), "Slide Sho&w", QKeySequence(Qt::CTRL | Qt::Key_W));
    QAction* refresh = entry(mnuFile, QStringLiteral("mnuFileRefresh"), "&Refresh", QKeySequence(Qt::CTRL | Qt::Key_R));
    separator(mnuFile, QStringLiteral("mnuSep"));
    entry(mnuFile, QStringLiteral("mnuOptionsSettings"), "&Settings");
    separator(mnuFile, QStringLiteral("mnuFileseperator"));
    QAction* exit = entry(mnuFile, QStringLiteral("mnuFileexit"), "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(refresh, &QAction::triggered, this, &Form1::mnuFileRefresh_Click);
    connect(action(QStringLiteral("mnuFilepreview")), &QAction::triggered, this, &Form1::mnuFilepreview_Click);
    // The toolbar button changes its own state; the viewer follows it.
    connect(action(QStringLiteral("preview")), &QAction::triggered, this,
            [this] { Toolbar1_ButtonClick(QStringLiteral("preview")); });
    connect(exit, &QAction::triggered, this, &Form1::mnuFileexit_Click);

    mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    actions.insert(QStringLiteral("mnuTools"), mnuTools->menuAction());
    // There are eleven slots. Slot 5 is a separator, so its key, Key_unknown, is never used. Slots
    // 6 to 10 take F6 to F9 and then F11.
    static const char* placeholders[11] = {"peditor", "teditor", "ieditor", "heditor", "meditor", "-",
                                           "tool1",   "tool2",   "tool3",   "tool4",   "tool5"};
    static const Qt::Key keys[11] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_unknown,
                                     Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F11};
    for (int i = 0; i < 11; ++i) {
        QString name = QStringLiteral("mnuToolsTool(%1)").arg(i);
        // mnuToolsTool[5] therefore holds a separator action, not an entry.
        mnuToolsTool[size_t(i)] = i == 5 ? separator(mnuTools, name)
                                         : entry(mnuTools, name, placeholders[i], QKeySequence(keys[i]));
    }
    separator(mnuTools, QStringLiteral("Tsep"));
    entry(mnuTools, QStringLiteral("mnuToolsFReq(11)"), "File");
    // Entry 3 (F4), "Tessel Edit" while `ieditor` is empty: the built-in icon editor.
    connect(mnuToolsTool[3], &QAction::triggered, this, [this] {
        // The setting is read at each click. Once `ieditor` is set, F4 no longer opens Tessel
        // Editor through this connection, without the menu being rebuilt.
        if (readsetting(QStringLiteral("ieditor")).isEmpty())
            showTesselEditor();
    });
    // This runs after every Options and Tools entry exists.
    connectDialogEntries();
}

// The central widget's size, so the menu bar is not counted.
double Form1::clientWidthTwips() const { return twips(centralWidget()->width()); }

double Form1::clientHeightTwips() const { return twips(centralWidget()->height()); }

WindowState Form1::currentState() const
{
    // Minimised is tested first: a minimised window that was maximised reports Minimized.
    if (windowState() & Qt::WindowMinimized)
        return WindowState::Minimized;
    // Full screen counts as maximised.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowState::Maximized;
    return WindowState::Normal;
}

}  // namespace fern
