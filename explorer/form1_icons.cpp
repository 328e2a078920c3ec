// SPDX-License-Identifier: GPL-3.0-or-later
// Icon browsing: the icons of an executable, library, icon or cursor file shown one at a
// time in the icon box, with "<", "Extract" and ">" (and "Go!" for animated cursors), and
// beside the box the sizes the icon on view is stored in.

#include "form1.h"

#include "apperror.h"
#include "dialogseam.h"
#include "filelistbox.h"
#include "fileservices.h"
#include "iconentries.h"
#include "iconentrystrip.h"
#include "iconhandles.h"
#include "nativenames.h"
#include "previewrules.h"
#include "settingsstore.h"
#include "statuspanels.h"
#include "surfacebox.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

namespace fern {

// Draws icon index of the current file over the whole box. Animated cursors show their
// first frame: the frame number a user sees counts from 1, and step 0 is frame 1.
void Form1::drawIconInBox(int index)
{
    HICON h = ExtractIconA(0, nativeName(picname), index);
    if (!h)
        throw AppError(existingFileName(picname).isEmpty() ? err::FileNotFound : err::InvalidPicture);
    const QSize inner = dllpicbox->innerSize();
    dllpicbox->surface().clear();
    DrawIconEx(dllpicbox->surface(), 0, 0, h, inner.width(), inner.height(), 0, 0, DI_NORMAL);
    DestroyIcon(h);
    dllpicbox->refresh();
}

void Form1::showIconEntries(int index)
{
    // The strip goes with the button row: not during a slide show, where the box stands
    // alone, nor for an animated cursor, whose steps are frames rather than sizes.
    std::vector<IconEntryRow> rows;
    if (autoBtn->text() == QStringLiteral("Auto") && nameEnding(picfname) != u"ani")
        rows = iconEntryRows(picname, index);
    if (rows.empty()) {
        entrystrip->hide();
        return;
    }
    entrystrip->setRows(rows);
    // "All sizes" makes an ICO file: a bitmap extraction draws the icon as it always did.
    const bool bitmap = readsetting(QStringLiteral("extractbmp"), QStringLiteral("0")) == QStringLiteral("1");
    entrystrip->setAllSizesEnabled(!bitmap);
    const TwipRect box{twips(dllpicbox->x()), twips(dllpicbox->y()), twips(dllpicbox->width()),
                       twips(dllpicbox->height())};
    const EntryStripPlace at =
        entryStripPlace(previewArea(), box, twips(entrystrip->wantedWidth()), twips(entrystrip->rowHeight()));
    place(entrystrip, at.rect);
    entrystrip->raise();
    entrystrip->show();
}

void Form1::entrystrip_Choose(int entry)
{
    const int index = std::abs(int(StatusBar1->text(4).toDouble()) - 1);
    try {
        const IconImage image = iconEntryImage(picname, index, entry);
        // Over the mask colour showicons left, as the icon itself is drawn, and clear of the
        // strip where it stands over the box's lower edge.
        QRect room(QPoint(0, 0), dllpicbox->innerSize());
        const QRect stripInBox = entrystrip->geometry().translated(-dllpicbox->geometry().topLeft() -
                                                                   dllpicbox->contentsRect().topLeft());
        if (room.intersects(stripInBox))
            room.setBottom(stripInBox.top() - 1);
        const QRect r = entryPlacement(image.color.size(), room.size());
        dllpicbox->surface().clear();
        drawIconImage(dllpicbox->surface(), image, r.x(), r.y(), r.width(), r.height(), DI_NORMAL);
        dllpicbox->refresh();
    } catch (const AppError& e) {
        errorBox(QStringLiteral("Icon File Error"), e);
    }
}

void Form1::showicons()
{
    // 1. How many icons; the first is shown.
    const int total = int(ExtractIconA(0, nativeName(picname), -1));
    const int index = 0;
    // 2, 3. The icon box is the preview square.
    const PreviewArea area = previewArea();
    Label1->show();
    Shape1->show();
    const int side = std::max(1, pixels(area.s));
    dllpicbox->resize(side, side);

    // 4 to 6. The icon over the mask colour, stretched over the whole box.
    const QColor mask = Shape1->palette().color(QPalette::Window);
    dllpicbox->clearDrawing(mask.rgb() & 0xFFFFFF);
    dllpicbox->surface().backColor = mask.rgb() & 0xFFFFFF;
    std::optional<AppError> pending;
    try {
        drawIconInBox(index);
    } catch (const AppError& e) {
        pending = e;  // reported once the box and the row are laid out
    }

    // 7. Centred in the preview area.
    place(dllpicbox, area.centred(twips(dllpicbox->width()), twips(dllpicbox->height())));
    dllpicbox->show();

    // 8. The browsing state lives in the status panels.
    StatusBar1->setText(4, QString::number(index + 1));
    StatusBar1->setToolTip(4, QStringLiteral("Current Icon Number"));
    StatusBar1->setText(5, QString::number(total));
    StatusBar1->setToolTip(5, QStringLiteral("Total Number of Icons"));
    showselection(QStringLiteral("No items selected."));
    StatusBar1->setText(6, picfname);
    StatusBar1->setText(3, total >= 1 ? QStringLiteral("Icons") : QStringLiteral("Other"));

    // 9. The button row where "Auto" was, unless a slide show runs.
    if (autoBtn->text() == QStringLiteral("Auto")) {
        const int top = autoBtn->y();
        QPushButton* previous = Command1[0];
        QPushButton* next = Command1[1];
        if (nameEnding(picfname) == u"ani") {
            gobtn->move(autoBtn->x(), top);
            previous->move(gobtn->x() + gobtn->width(), top);
            extractbtn->resize(file1->width() - (gobtn->width() + previous->width() + next->width()),
                               extractbtn->height());
            gobtn->show();
        } else {
            previous->move(autoBtn->x(), top);
            extractbtn->resize(autoBtn->width() - (previous->width() + next->width()), extractbtn->height());
        }
        extractbtn->move(previous->x() + previous->width(), top);
        next->move(extractbtn->x() + extractbtn->width(), top);
        autoBtn->hide();
        previous->show();
        extractbtn->show();
        next->show();
        previous->setEnabled(total != 1);
        next->setEnabled(total != 1);
    }
    showIconEntries(index);

    // 10. The actual-size view follows.
    if (previewOn())
        previewpic();

    // 11. A failure met on the way is reported now.
    if (pending)
        errorBox(QStringLiteral("Icon File Error"), *pending);
}

void Form1::Command1_Click(int which)
{
    const int total = StatusBar1->text(5).toInt();
    int index = int(StatusBar1->text(4).toDouble()) - 1;
    if (which == 0) {
        index = std::max(0, index - 1);
    } else {
        index += 1;
        if (index >= std::abs(total))
            index = total - 1;
    }
    StatusBar1->setText(4, QString::number(index + 1));
    showIconEntries(index);
    try {
        drawIconInBox(index);
    } catch (const AppError& e) {
        errorBox(QStringLiteral("Icon File Error"), e);
        return;
    }
    if (previewOn())
        previewpic();
}

void Form1::dllpicbox_Click()
{
    // Ends an animation that is playing: its loop runs while the caption reads "Stop".
    gobtn->setText(QStringLiteral("Go!"));
    gobtn->setToolTip(QStringLiteral("Play ANI"));
    File1_Click();
}

}  // namespace fern
