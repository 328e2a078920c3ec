/*
 * Routes every message box, file, colour and folder dialog through a replaceable DialogSeam.
 * dialogs() returns the seam given to setDialogs, or else a QtDialogs built on first use, and
 * msgbox and errorBox pack their arguments into a call for it. QtDialogs turns each call's classic
 * terms into a Qt dialog: button sets and icons, pipe-separated file filters with a 1-based filter
 * index, and an initial file name. It maps the answer back, returning nullopt when the user
 * cancels.
 */
#include "dialogseam.h"

#include "apperror.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace fern {

namespace {
// Not owned: a seam given to setDialogs must outlive its use, and nullptr brings back the Qt
// dialogs.
DialogSeam* installed = nullptr;

// "Text (*.txt)|*.txt|All (*.*)|*.*" -> Qt's ";;"-separated name filters.
QStringList qtFilters(const QString& classic)
{
    // Parts come in description and pattern pairs, and a trailing unpaired description is dropped.
    // For example, "Text (*.txt)|*.txt" keeps "Text" before the parenthesis and gives "Text
    // (*.txt)", while a pattern "*.bmp;*.dib" becomes "*.bmp *.dib".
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
    // Matched by substring of the class name, so a name with a prefix still matches.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const QByteArray cls = w->metaObject()->className();
        if (cls.contains("QColorPicker") || cls.contains("QColorLuminancePicker") || cls.contains("QColorShower"))
            w->hide();
    }
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        // Every push button not inside the OK/Cancel box is hidden.
        if (!qobject_cast<QDialogButtonBox*>(b->parentWidget()))
            b->hide();
    }
    dialog.adjustSize();
}
}  // namespace

DialogSeam& dialogs()
{
    // Built on the first call even when a seam is installed, and kept for the program's life.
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
    // Always a single OK button with no icon; the title is passed through.
    msgbox(standardErrorText(error), MsgButtons::Ok, MsgIcon::None, title);
}

MsgResult QtDialogs::messageBox(const MessageBoxCall& call)
{
    QMessageBox box(QApplication::activeWindow());
    // An empty title shows the program's name.
    box.setWindowTitle(call.title.isEmpty() ? programTitle() : call.title);
    QString shown = call.text;
    // standardErrorText separates its lines with \r, which QMessageBox would not break on.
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
    // Only takes effect where the button set has a No button.
    if (call.noIsDefault)
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default: return call.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    }
}

std::optional<QString> QtDialogs::fileDialog(const FileDialogCall& call)
{
    QFileDialog dialog(QApplication::activeWindow(), call.title, call.initialDir);
    // Qt's own dialog, not the platform's, so options such as file mode and filters apply as set.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(call.mode == FileDialogCall::Mode::Save ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    // Saving, or opening with mustExist off, accepts a name that does not exist yet.
    dialog.setFileMode(call.mode == FileDialogCall::Mode::Save || !call.mustExist ? QFileDialog::AnyFile
                                                                                  : QFileDialog::ExistingFile);
    QStringList filters = qtFilters(call.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1; an index out of range leaves the first filter selected.
        if (call.filterIndex >= 1 && call.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[call.filterIndex - 1]);
    }
    if (!call.fileName.isEmpty())
        dialog.selectFile(call.fileName);
    // Cancelling, or accepting with nothing selected, gives nullopt; otherwise the first selected
    // file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QColor> QtDialogs::colorDialog(const QColor& initial, const QString& title)
{
    QColorDialog dialog(initial, QApplication::activeWindow());
    // Without the native dialog the Qt child widgets exist, so hideCustomColourEditor can find and
    // hide them.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    hideCustomColourEditor(dialog);
    // An accepted but invalid colour counts as no choice.
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QString> QtDialogs::folderDialog(const QString& title, const QString& initialDir)
{
    QString dir = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, initialDir,
                                                    QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    // Qt returns an empty string when the dialog is cancelled.
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

}  // namespace fern
