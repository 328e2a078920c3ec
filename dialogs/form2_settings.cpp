// SPDX-License-Identifier: GPL-3.0-or-later
// The Settings dialog's load step, its save-and-apply step and the reactions of its
// controls.

#include "form2.h"

#include "apperror.h"
#include "dialoggeometry.h"
#include "dialogseam.h"
#include "mainwindowcontrols.h"
#include "palette16.h"
#include "settingsstore.h"
#include "settingvalues.h"
#include "storedvalues.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace fern {

namespace {
// Text boxes of the program keys, and the keys' Settings-dialog defaults.
struct ProgramBox {
    int box;
    const char* key;
    const char* defaultValue;
};
constexpr ProgramBox programBoxes[] = {
    {0, "peditor", "paint"}, {1, "teditor", "wordpad"}, {2, "meditor", nullptr}, {3, "ieditor", nullptr},
    {4, "heditor", "notepad"}, {5, "adv1", nullptr},    {6, "adv3", nullptr},    {7, "adv2", nullptr},
    {8, "adv4", nullptr},      {9, "adv5", nullptr},    {10, "adv1ext", nullptr}, {11, "adv2ext", nullptr},
    {12, "adv3ext", nullptr},  {13, "adv4ext", nullptr}, {14, "adv5ext", nullptr}, {16, "extractdir", nullptr}};

struct FlagBox {
    int box;
    const char* key;
    bool defaultValue;
};
// In the order of the load step.
constexpr FlagBox flagBoxes[] = {{0, "startmin", false}, {1, "usentdraw", false}, {2, "extractbmp", false},
                                 {3, "usemask", false},  {5, "addtools", true},   {6, "context2", false},
                                 {7, "runexecs", false}, {8, "sttessel", false}};

QString key(const char* k) { return QString::fromLatin1(k); }
QString flag(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

void fillSwatch(QFrame* swatch, int index)
{
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, palette16(index));
    swatch->setPalette(pal);
}
}  // namespace

void Form2::Form_Load()
{
    // 1.
    centreOnScreen(this);

    // 2.
    const QString filters = storedFilters();
    const QString ufilters = readsetting(QStringLiteral("ufilters"));

    // 3.
    for (const ProgramBox& p : programBoxes)
        Text1[size_t(p.box)]->setText(readsetting(key(p.key), p.defaultValue ? key(p.defaultValue) : QString()));
    Text1[16]->setToolTip(Text1[16]->text());

    // 4.
    Text4->setText(readsetting(QStringLiteral("maxpsize"), QStringLiteral("5")));

    // 5 to 7. Option indices out of range and flags other than "0" or "1" read as absent.
    Option1[size_t(settingInt(QStringLiteral("iconsize"), 1, 0, 3))]->setChecked(true);
    Option2[size_t(settingInt(QStringLiteral("dblclk"), 2, 0, 2))]->setChecked(true);
    for (const FlagBox& f : flagBoxes) {
        Check1[size_t(f.box)]->setChecked(storedFlag(key(f.key), f.defaultValue));
        if (f.box == 2 || f.box == 3)
            Check1_Click(f.box);
    }

    // 8. The swatch shows the colour from the start, also when the position does not change.
    HScroll1->setValue(settingInt(QStringLiteral("maskcol"), 13, 0, 15));
    HScroll1_Change();

    // 9 to 11.
    Text2->setText(ufilters);
    if (filters.startsWith(u'1')) {
        Check[0]->setChecked(true);
        Check_Click(0);
    }
    for (int i = 1; i <= 12 && i < filters.size(); ++i)
        Check[size_t(i)]->setChecked(filters.at(i) == u'1');

    shown_ = controlValues();
}

DialogValues Form2::controlValues() const
{
    DialogValues values;
    std::array<bool, 13> boxes{};
    for (int i = 0; i <= 12; ++i)
        boxes[size_t(i)] = Check[size_t(i)]->isChecked();
    values.append({QStringLiteral("filters"), filtersText(boxes)});
    values.append({QStringLiteral("ufilters"), Text2->text()});
    for (const ProgramBox& p : programBoxes) {
        if (p.box != 16)
            values.append({key(p.key), Text1[size_t(p.box)]->text()});
    }
    for (const FlagBox& f : flagBoxes)
        values.append({key(f.key), flag(Check1[size_t(f.box)])});
    values.append({QStringLiteral("maskcol"), QString::number(HScroll1->value())});
    values.append({QStringLiteral("maxpsize"), Text4->text()});
    values.append({QStringLiteral("extractdir"), Text1[16]->text()});
    auto selected = [](const auto& options) {
        for (size_t i = 0; i < options.size(); ++i) {
            if (options[i]->isChecked())
                return int(i);
        }
        return 0;
    };
    values.append({QStringLiteral("dblclk"), QString::number(selected(Option2))});
    values.append({QStringLiteral("iconsize"), QString::number(selected(Option1))});
    return values;
}

void Form2::applysettings()
{
    // 1 to 8. Only the keys the user changed here, in one write. `filters` under the section
    // spelled in lower case; sections match without regard to case.
    const DialogValues now = controlValues();
    QList<SettingsStore::Change> changes;
    for (const auto& [k, value] : changedValues(shown_, now))
        changes.append({k == u"filters" ? QStringLiteral("startup") : QString::fromLatin1(SettingsStore::section), k,
                        value});
    settingsStore().setValues(changes);
    shown_ = now;

    // 5. The main window's mask-colour swatch.
    MainWindowControls* form = loadedMainWindowControls();
    if (form)
        fillSwatch(form->maskSwatch(), HScroll1->value());

    // 9. Read back.
    const QString filters = storedFilters();
    Text2->setText(readsetting(QStringLiteral("ufilters")));

    if (!form)
        return;
    // 10. The file list's pattern.
    std::array<bool, 12> extensions{};
    for (int i = 1; i <= 12; ++i)
        extensions[size_t(i - 1)] = Check[size_t(i)]->isChecked();
    form->buildpattern(filters.startsWith(u'1'), extensions, Text2->text());

    // 11. The Tools menu, each entry belonging to the same key as at start-up.
    if (Check1[5]->isChecked()) {
        form->buildtools({Text1[0]->text(), Text1[1]->text(), Text1[2]->text(), Text1[3]->text(), Text1[4]->text(),
                          QString(), Text1[5]->text(), Text1[7]->text(), Text1[6]->text(), Text1[8]->text(),
                          Text1[9]->text()});
    } else {
        form->hideToolsMenu();
    }

    // 12. The step reports nothing: a folder that cannot be read now shows an empty list.
    try {
        form->refreshFileList();
    } catch (const AppError&) {
    }
}

void Form2::Command1_Click(int index)
{
    switch (index) {
    case 0:
        applysettings();
        closeAndEnableMainWindow();
        break;
    case 1:
        closeAndEnableMainWindow();
        break;
    case 2:
        applysettings();  // the dialog stays open and the main window disabled
        break;
    default:
        break;
    }
}

void Form2::closeAndEnableMainWindow()
{
    unloadWindow(this);
    setMainWindowEnabled(true);
    if (MainWindowControls* form = loadedMainWindowControls())
        form->focusFileList();
}

void Form2::reject() { Command1_Click(1); }

void Form2::Check_Click(int index)
{
    if (index != 0)
        return;
    // "All": the extension boxes and the "Other" text keep their states but cannot be used.
    const bool all = Check[0]->isChecked();
    for (int i = 1; i <= 12; ++i)
        Check[size_t(i)]->setEnabled(!all);
    Text2->setReadOnly(all);
    Text2->setEnabled(!all);
    Frame2->setEnabled(!all);
}

void Form2::Check1_Click(int index)
{
    if (index == 3) {
        const bool mask = !Check1[3]->isChecked();
        HScroll1->setEnabled(mask);
        Label1[11]->setEnabled(mask);
    } else if (index == 2) {
        const bool bmp = Check1[2]->isChecked();
        Frame1->setEnabled(bmp);
        for (QRadioButton* o : Option1)
            o->setEnabled(bmp);
    }
}

void Form2::Command3_Click()
{
    Check[0]->setChecked(false);
    Check_Click(0);
    for (QCheckBox* box : Check) {
        box->setEnabled(true);
        box->setChecked(false);
    }
}

void Form2::HScroll1_Change() { fillSwatch(Shape1, HScroll1->value()); }

void Form2::Command2_Click(int index)
{
    try {
        FileDialogCall call;
        call.mode = FileDialogCall::Mode::Open;
        call.filter = QStringLiteral("Programs|*.exe;*.com;*.bat|All files|*.*");
        const QString current = Text1[size_t(index)]->text();
        call.initialDir = current.isEmpty() ? QDir::currentPath() : current;
        std::optional<QString> chosen = dialogs().fileDialog(call);
        if (!chosen)
            return;  // cancelled: nothing changes, nothing is shown
        // Kept as the file system spells it: the name is started as a program later.
        Text1[size_t(index)]->setText(*chosen);
    } catch (const AppError& e) {
        errorBox(QStringLiteral("File Error"), e);
    }
}

void Form2::dirlist_Click()
{
    setEnabled(false);
    if (QWidget* chooser = WindowRegistry::instance().window(windowname::extractFolder))
        chooser->show();
}

}  // namespace fern
