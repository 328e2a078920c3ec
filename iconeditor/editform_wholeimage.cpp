// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-image operations on the window: the arrow buttons (nudge or flip by the caption
// of Command1), the Special menu and the mask colour button. The work itself is done on
// the image model (nudgeflip, bufferrops, maskchange); this file only wires it.

#include "editform.h"

#include "dialogseam.h"
#include "maskchange.h"
#include "nudgeflip.h"
#include "picturearea.h"
#include "bufferrops.h"

#include <QAction>
#include <QPushButton>

namespace fern::editor {

void EditForm::wireSpecial()
{
    for (const char* key : {"nleft", "nright", "nup", "ndown"}) {
        const QString k = QString::fromLatin1(key);
        connect(action(k), &QAction::triggered, this, [this, k] { NToolbar_ButtonClick(k); });
    }
    for (int i = 1; i <= int(specialOperations().size()); ++i) {
        QAction* item = action(QStringLiteral("mnuSpecial(%1)").arg(i));
        connect(item, &QAction::triggered, this, [this, i] { mnuSpecial_Click(i); });
    }
    connect(maskbtn, &QPushButton::clicked, this, &EditForm::maskbtn_Click);
}

void EditForm::NToolbar_ButtonClick(const QString& key)
{
    const std::optional<Arrow> arrow = arrowForKey(key);
    if (!arrow)
        return;
    // The canvas keeps only its stored drawing: a paste preview on the screen goes.
    editpic->setOverlay(QImage(), QPoint());
    const bool flipping = Command1->text() == QLatin1String("F");
    if (flipping)
        flip(model, *arrow);
    else
        nudge(model, *arrow);
    setHelp(flipping ? QStringLiteral("Flip buttons") : QStringLiteral("Nudge buttons"));
    // The redraw took the pointer mark off the canvas; the next move must not invert it back.
    state.resetmark();
    setModified(QStringLiteral("Modified"));
    refreshAreas();
}

void EditForm::mnuSpecial_Click(int index)
{
    if (index < 1 || index > int(specialOperations().size()))
        return;
    editpic->setOverlay(QImage(), QPoint());
    // The pattern is the pen colour, in the fill style the last drawing left on the canvas.
    combineWithBuffer(model, specialOperations()[size_t(index - 1)].code, session.penColour(),
                      model.canvas.fillStyle);
    state.resetmark();
    setModified(QStringLiteral("Modified"));
    setHelp(QStringLiteral("Special Menu"));
    refreshAreas();
}

void EditForm::maskbtn_Click()
{
    msgbox(QStringLiteral("Changing the Mask Colour will affect the entire image.\r"), MsgButtons::Ok, MsgIcon::Stop,
           QStringLiteral("Tessel Edit - Change Mask Colour"));
    // Cancel (error 32755) ends the command with nothing changed, the undo picture included.
    const std::optional<QColor> chosen = dialogs().colorDialog(lastDialogColour_, QStringLiteral("Change Mask Colour"));
    if (!chosen)
        return;
    lastDialogColour_ = *chosen;
    const QRgb mask = chosen->rgb() & 0xFFFFFF;
    showSwatch(Shape1, mask);
    changeMaskColour(model, mask);
    editpic->setOverlay(QImage(), QPoint());
    state.resetmark();
    // The modified state stays as it is; the setting maskcol is not written, so the next
    // editor starts with the setting's colour again.
    setHelp(QStringLiteral("Set Mask Colour"));
    refreshAreas();
}

}  // namespace fern::editor
