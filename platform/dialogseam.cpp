// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogseam.h"

#include "apperror.h"
#include "nativenames.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace fern {

namespace {
DialogSeam* installed = nullptr;

// "Text (*.txt)|*.txt|All (*.*)|*.*" -> Qt's ";;"-separated name filters.
QStringList qtFilters(const QString& classic)
{
    QStringList parts = classic.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i].section(u'(', 0, 0).trimmed(), patterns);
    }
    return out;
}

// Qt's colour dialog has no switch for leaving out the part where custom colours are
// defined. Its spectrum, luminance bar and value fields are private widget classes, known
// here by class name, and its extra buttons are the ones outside the OK/Cancel box: they
// are hidden, leaving the basic and custom colour grids to choose from. A later Qt that
// names them otherwise only shows the whole dialog again.
void hideCustomColourEditor(QColorDialog& dialog)
{
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const QByteArray cls = w->metaObject()->className();
        if (cls.contains("QColorPicker") || cls.contains("QColorLuminancePicker") || cls.contains("QColorShower"))
            w->hide();
    }
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (!qobject_cast<QDialogButtonBox*>(b->parentWidget()))
            b->hide();
    }
    dialog.adjustSize();
}

// A name typed without an extension takes the one of the file type chosen below it, as
// "smile" with "Icon files (*.ico)" is meant to become "smile.ico".
QString withFilterSuffix(const QString& path, const QString& nameFilter)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name.lastIndexOf(u'.') > 0)
        return path;
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    const QString first = nameFilter.mid(open + 1).section(u')', 0, 0).split(u' ', Qt::SkipEmptyParts).value(0);
    if (first.size() < 3 || !first.startsWith(QLatin1String("*.")) || first.indexOf(u'*', 1) >= 0 ||
        first.contains(u'?'))
        return path;
    return path + first.mid(1);
}

// Qt's dialogs give a name back with each byte that is not UTF-8 turned into U+FFFD for good.
// The folder is asked which file that was; when two names read the same, neither is taken,
// since the wrong one would be copied, moved or deleted.
std::optional<QString> intactName(const QString& chosen)
{
    std::optional<QString> real = recoverNativePath(chosen);
    if (!real)
        msgbox(QStringLiteral("The name\r") + chosen +
                   QStringLiteral("\rcannot be told apart from another name in its folder, so it was not used. Rename "
                                  "the file with a file manager, then choose it again."),
               MsgButtons::Ok, MsgIcon::Exclamation);
    return real;
}
}  // namespace

DialogSeam& dialogs()
{
    static QtDialogs production;
    return installed ? *installed : production;
}

void setDialogs(DialogSeam* seam) { installed = seam; }

QString programTitle() { return QStringLiteral("Fernscope"); }

MsgResult msgbox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title)
{
    return dialogs().messageBox({title, text, buttons, icon});
}

void errorBox(const QString& title, const AppError& error)
{
    msgbox(standardErrorText(error), MsgButtons::Ok, MsgIcon::None, title);
}

MsgResult QtDialogs::messageBox(const MessageBoxCall& call)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(call.title.isEmpty() ? programTitle() : call.title);
    QString shown = call.text;
    shown.replace(u'\r', u'\n');
    box.setText(shown);
    switch (call.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::None: break;
    }
    switch (call.buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (call.noIsDefault)
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default:
        // Closed without a button (the window manager's close on a box that has no escape
        // button): the answer that does nothing.
        switch (call.buttons) {
        case MsgButtons::Ok: return MsgResult::Ok;
        case MsgButtons::YesNo: return MsgResult::No;
        case MsgButtons::OkCancel:
        case MsgButtons::YesNoCancel: return MsgResult::Cancel;
        }
        return MsgResult::Cancel;
    }
}

std::optional<QString> QtDialogs::fileDialog(const FileDialogCall& call)
{
    QFileDialog dialog(QApplication::activeWindow(), call.title, call.initialDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(call.mode == FileDialogCall::Mode::Save ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    dialog.setFileMode(call.mode == FileDialogCall::Mode::Save || !call.mustExist ? QFileDialog::AnyFile
                                                                                  : QFileDialog::ExistingFile);
    QStringList filters = qtFilters(call.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (call.filterIndex >= 1 && call.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[call.filterIndex - 1]);
    }
    if (!call.fileName.isEmpty())
        dialog.selectFile(call.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString chosen = dialog.selectedFiles().constFirst();
    if (call.mode == FileDialogCall::Mode::Save)
        chosen = withFilterSuffix(chosen, dialog.selectedNameFilter());
    return intactName(chosen);
}

std::optional<QColor> QtDialogs::colorDialog(const QColor& initial, const QString& title)
{
    QColorDialog dialog(initial, QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    hideCustomColourEditor(dialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QString> QtDialogs::folderDialog(const QString& title, const QString& initialDir)
{
    QString dir = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, initialDir,
                                                    QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return std::nullopt;
    return intactName(dir);
}

}  // namespace fern
