// SPDX-License-Identifier: GPL-3.0-or-later
// AVI files in the preview area: `showavi` opens the file in the animation control `Avi1`,
// sizes it by the preview area and plays it, unless a slide show runs.

#include "form1.h"

#include "aviplayer.h"
#include "statuspanels.h"

#include <QPushButton>

namespace fern {

namespace {
AviPlayer* player(QWidget* avi) { return static_cast<AviPlayer*>(avi); }
}  // namespace

void Form1::showavi()
{
    AviPlayer* avi = player(Avi1);
    avi->hide();
    avi->open(picname);  // a file it cannot open goes to the dispatch's handling
    StatusBar1->setText(3, QStringLiteral("AVI"));

    // The preview area, with "Auto"'s row given to the animation when no show runs.
    const bool showRunning = autoBtn->text() != QStringLiteral("Auto");
    PreviewArea area = previewArea();
    if (!showRunning) {
        area.ha += twips(autoBtn->height());
        area.s = std::min(area.ha, area.wa);
        autoBtn->hide();
    }
    place(avi, area.centred(area.s, area.s));
    avi->show();
    if (showRunning)
        return;  // shown, not played
    avi->play();
    showselection(QStringLiteral("No items selected."));
    if (previewOn())
        load_txtfile();
}

void Form1::avi1_Click() { player(Avi1)->stop(); }

void Form1::Avi1_DblClick() { player(Avi1)->play(); }

}  // namespace fern
