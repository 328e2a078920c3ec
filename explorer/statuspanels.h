// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar with its six keyed panels. Each panel is a label named by its key
// ("obj", "sel", "ptype", "pwidth", "pheight", "fname1") so that tests and other windows
// reach it by name.

#include <QFrame>
#include <QLabel>
#include <array>

namespace fern {

class StatusPanels : public QFrame {
    Q_OBJECT
public:
    explicit StatusPanels(QWidget* parent = nullptr, double twipsPerPixel = 15);

    // Panels are numbered 1 to 6 as in the design.
    QLabel* panel(int index) const;
    QString text(int index) const { return panel(index)->text(); }
    void setText(int index, const QString& text) { panel(index)->setText(text); }
    void setToolTip(int index, const QString& tip) { panel(index)->setToolTip(tip); }

private:
    std::array<QLabel*, 6> panels_{};
};

}  // namespace fern
