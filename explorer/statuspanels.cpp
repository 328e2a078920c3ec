// SPDX-License-Identifier: GPL-3.0-or-later
#include "statuspanels.h"

#include <QHBoxLayout>
#include <algorithm>

namespace fern {

StatusPanels::StatusPanels(QWidget* parent, double twipsPerPixel) : QFrame(parent)
{
    struct Design {
        const char* key;
        const char* tip;
        int widthTwips;
    };
    // The widths are in twips and are converted by twipsPerPixel: 1984 at 15 gives 132 pixels,
    // with the fraction truncated.
    static const Design design[6] = {{"obj", "Number of Files in Current Directory", 1984},
                                     {"sel", "Number of Files Selected", 1984},
                                     {"ptype", "File Type", 1323},
                                     {"pwidth", "Picture Width", 794},
                                     {"pheight", "Picture Height", 794},
                                     {"fname1", "File Name", 3519}};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(2);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(design[i].key));
        label->setToolTip(QString::fromLatin1(design[i].tip));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        int w = int(design[i].widthTwips / twipsPerPixel);
        // The last panel, "fname1", gets no fixed width. With stretch 1, it takes the space left
        // over, but never less than 1323 twips (88 pixels at 15); its listed 3519 is not used.
        if (i == 5) {
            label->setMinimumWidth(int(1323 / twipsPerPixel));
            row->addWidget(label, 1);
        } else {
            label->setFixedWidth(w);
            row->addWidget(label);
        }
        panels_[size_t(i)] = label;
    }
}

QLabel* StatusPanels::panel(int index) const
{
    Q_ASSERT(index >= 1 && index <= 6);
    // The assertion acts only in debug builds; otherwise the index is clamped, so 0 gives panel 1
    // and 9 gives panel 6.
    return panels_[size_t(std::clamp(index, 1, 6) - 1)];
}

}  // namespace fern
