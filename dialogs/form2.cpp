// SPDX-License-Identifier: GPL-3.0-or-later
// The Settings dialog's controls, tab by tab. Every control carries its design name.

#include "form2.h"

#include "dialoggeometry.h"
#include "windowframe.h"
#include "windownames.h"

#include <algorithm>
#include <type_traits>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fern {

namespace {
// Sets the object name and hands back the same pointer with its own type, so a control can be
// created, named and stored in one expression (a QCheckBox* stays a QCheckBox*).
template <typename W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
// Builds a control-array name in the design's form: indexed("Check1", 4) gives "Check1(4)".
QString indexed(const char* name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

// The six tabs share the design's width in one row, without scroll arrows: the tab captions
// get a tighter padding and, where the face is still too wide, a smaller size (never below
// 7 points, where the captions would stop being legible).
void fitTabsInto(QTabWidget* tabs, int width)
{
    // Every caption stays whole and the bar may not scroll, so the tab widths can only come down
    // through the padding and the font size below.
    QTabBar* bar = tabs->tabBar();
    bar->setUsesScrollButtons(false);
    bar->setExpanding(true);
    bar->setElideMode(Qt::ElideNone);
    bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 4px; }"));
    bar->ensurePolished();  // the sizes below are the style sheet's
    QFont font = bar->font();
    // The bar's size hint sums every tab's own width, so it is what the captions need before
    // expanding spreads them over the width.
    auto needed = [bar] { return bar->sizeHint().width(); };  // every tab at its own width
    // Each pass takes a quarter point off and measures again: a 9-point face that fits at 8.5
    // stops after two passes. The max clamps the last step to exactly 7, so the loop ends there
    // even when the captions are still too wide.
    while (needed() > width && font.pointSizeF() > 7.0) {
        font.setPointSizeF(std::max(7.0, font.pointSizeF() - 0.25));
        bar->setFont(font);
    }
}
// The design packs seven rows into a tab page the height of six of the desktop's: rows touch
// and the page keeps only a thin margin, which the controls' own frames already space.
template <typename L>
L* compact(L* layout)
{
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    // Only a grid layout has a horizontal spacing, so this is compiled for grids alone; box
    // layouts keep spacing 0 in both directions.
    if constexpr (std::is_same_v<L, QGridLayout>)
        layout->setHorizontalSpacing(2);
    return layout;
}
// A check box or option button one design row high (255 twips, the face's height and a little),
// lower than the style's least height, which counts a focus frame the row does not need.
template <typename B>
B* designRow(B* button)
{
    // The height is the larger of 255 twips and the font's line height plus 4 pixels, so a large
    // dialog face still shows its whole caption even where that breaks the design row.
    button->setFixedHeight(std::max(twipsToPixels(255), QFontMetrics(dialogFont()).height() + 4));
    return button;
}
}  // namespace

// laidOutWith_ holds the frame margins the outer size was worked out with, so a move whose frame
// is unchanged neither resizes nor centres again.
void Form2::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Framed at last: the design's outer size, centred again as the load step centred it.
    if (isVisible() && windowFrameMargins(this) != laidOutWith_) {
        laidOutWith_ = setFixedOuterSize(this, 4590, 3045);
        centreOnScreen(this);
    }
}

Form2::Form2(QWidget* parent) : QDialog(parent)
{
    setObjectName(windowname::settings);
    setWindowTitle(QStringLiteral("Settings"));
    makeFixedDialog(this, false);
    setFont(dialogFont());

    // The tabs are added in this order, so their indices run 0 to 5 from Program to Installed.
    SSTab1 = named(new QTabWidget(this), QStringLiteral("SSTab1"));
    SSTab1->addTab(buildProgramTab(), QStringLiteral("Program"));
    SSTab1->addTab(buildFiltersTab(), QStringLiteral("Filters"));
    SSTab1->addTab(buildEditorsTab(), QStringLiteral("Editors"));
    SSTab1->addTab(buildToolsTab(), QStringLiteral("Tools"));
    SSTab1->addTab(buildIconsTab(), QStringLiteral("Icons"));
    SSTab1->addTab(buildInstalledTab(), QStringLiteral("Installed"));
    // The tab control fills what the frame and the buttons leave of the design's window; the
    // captions fit the design's width less a thin border and the tab widget's own frame.
    fitTabsInto(SSTab1, twipsToPixels(4575) - 8);

    // OK, Apply, Cancel from left to right: the array's indices are 0, 2, 1.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    static const char* captions[3] = {"OK", "Cancel", "Apply"};
    for (int i : {0, 2, 1}) {
        auto* b = named(new QPushButton(QString::fromLatin1(captions[i]), this), indexed("Command1", i));
        b->setMinimumSize(twipsToPixels(1080), twipsToPixels(375));
        // No button takes the default on focus; OK alone is the default below, so Enter always
        // acts as OK with index 0.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[size_t(i)] = b;
        buttons->addWidget(b);
    }
    Command1[0]->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, twipsToPixels(15), twipsToPixels(90));
    layout->setSpacing(4);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);
    // The first size is set before the window has a frame; moveEvent sets it again once the real
    // frame margins are known.
    laidOutWith_ = setFixedOuterSize(this, 4590, 3045);

    SSTab1->setCurrentIndex(0);
}

QWidget* Form2::buildProgramTab()
{
    auto* tab = new QWidget;
    auto* grid = compact(new QGridLayout(tab));
    struct Box {
        int index;
        const char* caption;
    };
    // Each row names the Check1 slot it creates, so the slots fill out of order: row 0 is
    // Check1(5), row 3 is Check1(0). Slots 2 and 3 are left for the Icons tab.
    static const Box column[6] = {{5, "Add Tools to Menu"}, {6, "Context Menu 2"},          {4, "Layout 2"},
                                  {0, "Start Minimzed"},    {8, "Start with Tessel Editor"}, {7, "Always Run Executables"}};
    for (int row = 0; row < 6; ++row) {
        const Box& b = column[row];
        Check1[size_t(b.index)] = designRow(named(new QCheckBox(QString::fromLatin1(b.caption), tab), indexed("Check1", b.index)));
        grid->addWidget(Check1[size_t(b.index)], row, 0);
    }
    Check1[4]->setEnabled(false);  // "Layout 2" is neither read nor written
    Check1[1] = designRow(named(new QCheckBox(QStringLiteral("Use NT Draw Method"), tab), indexed("Check1", 1)));
    // Row 5 of column 1 sits below the double-click frame, which spans rows 0 to 4.
    grid->addWidget(Check1[1], 5, 1);

    Frame3 = named(new QGroupBox(QStringLiteral("Action on Double Click:"), tab), QStringLiteral("Frame3"));
    auto* options = compact(new QVBoxLayout(Frame3));
    static const char* actions[3] = {"Edit", "Execute", "Preview"};
    for (int i = 0; i < 3; ++i) {
        Option2[size_t(i)] = designRow(named(new QRadioButton(QString::fromLatin1(actions[i]), Frame3), indexed("Option2", i)));
        options->addWidget(Option2[size_t(i)]);
    }
    grid->addWidget(Frame3, 0, 1, 5, 1);

    auto* size = new QHBoxLayout;
    Label4 = named(new QLabel(QStringLiteral("Max file preview size (MB):"), tab), QStringLiteral("Label4"));
    Text4 = named(new QLineEdit(tab), QStringLiteral("Text4"));
    Text4->setAlignment(Qt::AlignRight);
    Text4->setMaximumWidth(twipsToPixels(735));
    size->addWidget(Label4);
    size->addWidget(Text4);
    size->addStretch();
    // The preview size is the seventh row and spans both columns.
    grid->addLayout(size, 6, 0, 1, 2);
    // Check1(2) and Check1(3) do not exist yet: the Icons tab, built later, creates and connects
    // them. Check1(4) is never connected.
    for (int i = 0; i < 9; ++i) {
        if (i != 4 && i != 2 && i != 3)
            connect(Check1[size_t(i)], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
    }
    return tab;
}

QWidget* Form2::buildFiltersTab()
{
    auto* tab = new QWidget;
    auto* grid = compact(new QGridLayout(tab));
    Check[0] = designRow(named(new QCheckBox(QStringLiteral("All"), tab), indexed("Check", 0)));
    grid->addWidget(Check[0], 0, 0);
    Command3 = named(new QPushButton(QStringLiteral("Clear"), tab), QStringLiteral("Command3"));
    Command3->setAutoDefault(false);
    // The style's least button width would push the four columns of boxes past the tab.
    Command3->setMinimumWidth(QFontMetrics(dialogFont()).horizontalAdvance(Command3->text()) + 16);
    // Clear sits under All in column 0; the extension boxes fill columns 1 to 4.
    grid->addWidget(Command3, 1, 0);
    static const char* extensions[12] = {".BMP", ".CPP", ".DLL", ".DOC", ".EXE", ".GIF",
                                         ".HTM", ".ICO", ".JPG", ".RTF", ".TXT", ".WMF"};
    for (int i = 1; i <= 12; ++i) {
        Check[size_t(i)] = designRow(named(new QCheckBox(QString::fromLatin1(extensions[i - 1]), tab), indexed("Check", i)));
        // Three rows of four columns: for i = 5 (".EXE") the row is 4 % 3 = 1 and the column is 1
        // + 4 / 3 = 2.
        grid->addWidget(Check[size_t(i)], (i - 1) % 3, 1 + (i - 1) / 3);
    }
    Frame2 = named(new QGroupBox(QStringLiteral("Other: (must be as in *.sys;*.ttf;)"), tab), indexed("Frame2", 0));
    auto* other = compact(new QHBoxLayout(Frame2));
    Text2 = named(new QLineEdit(Frame2), indexed("Text2", 0));
    other->addWidget(Text2);
    // The "Other" box is row 3, across column 0 and the four extension columns.
    grid->addWidget(Frame2, 3, 0, 1, 5);
    // Index 0 is All and 1 to 12 are the extensions; every one reports its own index to
    // Check_Click.
    for (int i = 0; i <= 12; ++i)
        connect(Check[size_t(i)], &QCheckBox::clicked, this, [this, i] { Check_Click(i); });
    connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);
    return tab;
}

QPushButton* Form2::browseButton(int index, QWidget* parent)
{
    // A browse button takes the index of the Text1 box it serves. It is stored in Command2 at that
    // slot, and a click calls Command2_Click with the same index.
    auto* b = named(new QPushButton(QStringLiteral("..."), parent), indexed("Command2", index));
    b->setFont(browseButtonFont());
    b->setAutoDefault(false);
    // The button is at least 375 by 300 twips, or the "..." text plus padding when the face needs
    // more.
    b->setFixedSize(std::max(twipsToPixels(375), b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 8),
                    std::max(twipsToPixels(300), b->fontMetrics().height() + 4));
    connect(b, &QPushButton::clicked, this, [this, index] { Command2_Click(index); });
    Command2[size_t(index)] = b;
    return b;
}

QWidget* Form2::buildEditorsTab()
{
    auto* tab = new QWidget;
    auto* grid = compact(new QGridLayout(tab));
    struct Row {
        int label;
        const char* caption;
        int box;
    };
    // Label and box indices differ: "Hex Editor:" is Label1(2) but Text1(4), and its browse button
    // is Command2(4).
    static const Row rows[5] = {
        {0, "Image Files:", 0}, {1, "Text Files:", 1}, {3, "Icon Files:", 3}, {2, "Hex Editor:", 4}, {4, "WMF Files:", 2}};
    for (int r = 0; r < 5; ++r) {
        const Row& row = rows[r];
        Label1[size_t(row.label)] = named(new QLabel(QString::fromLatin1(row.caption), tab), indexed("Label1", row.label));
        Text1[size_t(row.box)] = named(new QLineEdit(tab), indexed("Text1", row.box));
        grid->addWidget(Label1[size_t(row.label)], r, 0);
        grid->addWidget(Text1[size_t(row.box)], r, 1);
        grid->addWidget(browseButton(row.box, tab), r, 2);
    }
    return tab;
}

QWidget* Form2::buildToolsTab()
{
    auto* tab = new QWidget;
    auto* grid = compact(new QGridLayout(tab));
    struct Row {
        int label;
        const char* caption;
        int box, ext;
    };
    // Each tool row has a program box and an extension box: row "1:" is Label1(7), Text1(5) with
    // Command2(5), and Text1(10) for its extensions.
    static const Row rows[5] = {{7, "1:", 5, 10}, {6, "2:", 7, 11}, {5, "3:", 6, 12}, {9, "4:", 8, 13}, {8, "5:", 9, 14}};
    for (int r = 0; r < 5; ++r) {
        const Row& row = rows[r];
        Label1[size_t(row.label)] = named(new QLabel(QString::fromLatin1(row.caption), tab), indexed("Label1", row.label));
        Text1[size_t(row.box)] = named(new QLineEdit(tab), indexed("Text1", row.box));
        Text1[size_t(row.ext)] = named(new QLineEdit(tab), indexed("Text1", row.ext));
        Text1[size_t(row.ext)]->setToolTip(QStringLiteral("File Extensions to Link program to (Seperate with ; )"));
        Text1[size_t(row.ext)]->setMaximumWidth(twipsToPixels(900));
        grid->addWidget(Label1[size_t(row.label)], r, 0);
        grid->addWidget(Text1[size_t(row.box)], r, 1);
        grid->addWidget(browseButton(row.box, tab), r, 2);
        grid->addWidget(Text1[size_t(row.ext)], r, 3);
    }
    // The program box gets three parts of the spare width for the extension box's one, and the
    // extension box is also capped at 900 twips.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 1);
    // Text1(5) and Command2(5) are row "1:", per the table above.
    Text1[5]->setToolTip(QStringLiteral("Program to execute (use 1/Program name if Program needs just the filename)"));
    Command2[5]->setToolTip(QStringLiteral("Select Program from File Requester "));
    return tab;
}

QWidget* Form2::buildIconsTab()
{
    auto* tab = new QWidget;
    auto* grid = compact(new QGridLayout(tab));
    Check1[2] = designRow(named(new QCheckBox(QStringLiteral("Extract to BMP"), tab), indexed("Check1", 2)));
    Check1[3] = designRow(named(new QCheckBox(QStringLiteral("Don't Use Mask"), tab), indexed("Check1", 3)));
    grid->addWidget(Check1[2], 0, 0, 1, 2);
    grid->addWidget(Check1[3], 0, 2, 1, 2);
    connect(Check1[2], &QCheckBox::clicked, this, [this] { Check1_Click(2); });
    connect(Check1[3], &QCheckBox::clicked, this, [this] { Check1_Click(3); });

    Frame1 = named(new QGroupBox(QStringLiteral("Make Bitmaps this Size:"), tab), QStringLiteral("Frame1"));
    auto* sizes = compact(new QHBoxLayout(Frame1));
    static const char* captions[4] = {"16x16", "32x32", "48x48", "64x64"};
    for (int i = 0; i < 4; ++i) {
        Option1[size_t(i)] = designRow(named(new QRadioButton(QString::fromLatin1(captions[i]), Frame1), indexed("Option1", i)));
        sizes->addWidget(Option1[size_t(i)]);
    }
    grid->addWidget(Frame1, 1, 0, 1, 4);

    Label1[11] = named(new QLabel(QStringLiteral("Mask Colour:"), tab), indexed("Label1", 11));
    HScroll1 = named(new QScrollBar(Qt::Horizontal, tab), QStringLiteral("HScroll1"));
    // A page step of 1 makes a click on the track move by a single position, the same as an arrow,
    // over the sixteen positions 0 to 15.
    HScroll1->setRange(0, 15);
    HScroll1->setPageStep(1);
    Shape1 = named(new QFrame(tab), QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    // The swatch is 495 twips wide and as tall as the scroll bar beside it, never less than 255
    // twips.
    Shape1->setFixedSize(twipsToPixels(495), std::max(twipsToPixels(255), HScroll1->sizeHint().height()));
    grid->addWidget(Label1[11], 2, 0);
    grid->addWidget(HScroll1, 2, 1, 1, 2);
    grid->addWidget(Shape1, 2, 3);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form2::HScroll1_Change);

    Label1[10] = named(new QLabel(QStringLiteral("Extract-To:"), tab), indexed("Label1", 10));
    Text1[16] = named(new QLineEdit(tab), indexed("Text1", 16));
    dirlist = named(new QPushButton(QStringLiteral("..."), tab), QStringLiteral("dirlist"));
    dirlist->setFont(browseButtonFont());
    dirlist->setAutoDefault(false);
    // This copies the fixed size of the first Editors browse button, so the Editors tab must
    // already be built; the constructor builds it before this tab.
    dirlist->setFixedSize(Command2[0]->size());
    grid->addWidget(Label1[10], 3, 0);
    grid->addWidget(Text1[16], 3, 1, 1, 2);
    grid->addWidget(dirlist, 3, 3);
    connect(dirlist, &QPushButton::clicked, this, &Form2::dirlist_Click);
    grid->setColumnStretch(1, 1);
    return tab;
}

QWidget* Form2::buildInstalledTab()
{
    auto* tab = new QWidget;
    auto* box = compact(new QVBoxLayout(tab));
    Label3 = named(new QLabel(QStringLiteral("Installed Components:"), tab), QStringLiteral("Label3"));
    Text3 = named(new QPlainTextEdit(tab), QStringLiteral("Text3"));
    Text3->setReadOnly(true);
    QPalette grey = Text3->palette();
    // The read-only list is shown on a grey base rather than the style's edit background.
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    Text3->setPalette(grey);
    Text3->setPlainText(QStringLiteral("Core components version 2.1a\r\nTessel Editor version 2.0a\r\n"));
    box->addWidget(Label3);
    box->addWidget(Text3);
    return tab;
}

}  // namespace fern
