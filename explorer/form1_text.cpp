// SPDX-License-Identifier: GPL-3.0-or-later
// The text preview: a file that is not a picture shows as text or formatted RTF in the
// main window's rich-text box, and whole in the text viewer while the actual-size view is on.

#include "form1.h"

#include "apperror.h"
#include "filelistbox.h"
#include "fileservices.h"
#include "nativenames.h"
#include "previewrules.h"
#include "richtextbox.h"
#include "settingsstore.h"
#include "statuspanels.h"
#include "surfacebox.h"
#include "toolwindow.h"
#include "viewers.h"
#include "windowframe.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <sys/stat.h>

namespace fern {

namespace {
// Reads the size through stat on the native name; a failed stat throws the AppError made from
// errno, and a folder throws PathFileAccess instead of giving its size, so either case ends in the
// caller's "Unable to access file" text.
qint64 fileLength(const QString& path)
{
    struct stat st;
    if (::stat(nativeName(path).constData(), &st) != 0)
        throw errorFromErrno(errno);
    if (S_ISDIR(st.st_mode))
        throw AppError(err::PathFileAccess);
    return qint64(st.st_size);
}
}  // namespace

// Any AppError from here on, whether from the file's size, its attributes or a setting that is not
// a number, goes to the catch below. The catch shows the error's description in text3 in place of
// the file.
void Form1::load_txtfile()
{
    // 1. The box fills the preview column from the caption row to just above "Auto".
    const double x0 = twips(file1->x() + file1->width());
    const double top = twips(Text1->y());
    // The box runs from the file list's right edge to 75 twips short of the window's outer width,
    // and stops 20 twips above "Auto". With the list ending at 3000 twips and the window 9000
    // wide, the box is 5925 wide.
    place(text3, {x0, top, twips(outerFrame(this).width()) - x0 - 75, twips(autoBtn->y()) - top - 20});
    try {
        StatusBar1->setText(6, picfname);
        const qint64 length = fileLength(picname);
        // An empty file returns here, before panels 4 and 5 and the selection text are set, so
        // they keep what the previous file put there.
        if (length == 0) {
            text3->show();
            text3->setBoxFont(true, 14);
            text3->setText(QStringLiteral("\n\n    0 length file."));
            if (previewOn()) {
                TextViewer* tv = textViewer();
                tv->box()->setText(text3->text());
                tv->setWindowTitle(QStringLiteral("RTF/Text Viewer [") + picfname + u']');
            }
            return;
        }
        StatusBar1->setText(4, fileLengthText(length));
        StatusBar1->setToolTip(4, QStringLiteral("File Length"));
        StatusBar1->setText(5, attributetext(fileAttributes(picname)) + u' ');
        StatusBar1->setToolTip(5, QStringLiteral("File Attributes"));

        bool ok = false;
        // The limit is in megabytes and defaults to "5". A value that does not read as a number
        // throws error 13, so the box then says "Type mismatch".
        const double limit = readsetting(QStringLiteral("maxpsize"), QStringLiteral("5")).trimmed().toDouble(&ok);
        if (!ok)
            throw AppError(13, QStringLiteral("Type mismatch"));
        // The test is strict: a file of exactly 5 MB (5,242,880 bytes) gets the notice rather than
        // its text.
        if (double(length) / 1024 / 1024 < limit) {
            text3->setBoxFont(false, 10);
            text3->loadFile(picname);
        } else {
            text3->setBoxFont(true, 14);
            text3->setText(QStringLiteral("\nFile exceeds\nMax File Length\nSetting."));
        }
        // The text is loaded even when the animation or icon box is on view, but it is only shown
        // when neither is.
        if (!Avi1->isVisible() && !dllpicbox->isVisible())
            text3->show();
        if (previewOn()) {
            TextViewer* tv = textViewer();
            tv->box()->loadFile(picname);  // whole, whatever the preview limit
            tv->setWindowTitle(QStringLiteral("RTF/Text Viewer [") + picfname + u']');
            toolWindow()->bringToFront(tv);
        }
        showselection(QStringLiteral("No items selected "));
    } catch (const AppError& e) {
        text3->setBoxFont(true, 10);
        text3->show();
        text3->setText(QStringLiteral("\nUnable to access file\n") + e.description());
        auto* tool = WindowRegistry::instance().existing(windowname::toolWindow);
        // On the error path the viewer is written only when the tool window already exists and is
        // visible.
        if (previewOn() && tool && tool->isVisible()) {
            TextViewer* tv = textViewer();
            tv->box()->setText(text3->text());
            tv->setWindowTitle(QStringLiteral("RTF/Text Viewer [") + picfname + u']');
        }
    }
}

}  // namespace fern
