// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The strip beside the icon box: a list of the entries of the icon on view (each size and
// depth it is stored in), one row high so that it fits the preview area of any window, and
// "All sizes", which makes Extract write every entry. It only shows what iconentries.h reads;
// the main window decides what a choice draws.

#include "iconentries.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;

namespace fern {

class IconEntryStrip : public QWidget {
    Q_OBJECT
public:
    explicit IconEntryStrip(QWidget* parent = nullptr);

    // Lists rows with none chosen: the box shows the icon as the browser draws it.
    void setRows(const std::vector<IconEntryRow>& rows);
    int count() const;
    QString text(int row) const;
    // The row chosen, or -1.
    int chosen() const;
    // Chooses row as the user does (entryChosen follows).
    void choose(int row);

    // The width that shows the longest entry and "All sizes" whole, and the row's height.
    int wantedWidth() const;
    int rowHeight() const;

    // "All sizes": Extract writes the whole group. Kept from icon to icon.
    bool allSizes() const;
    void setAllSizesEnabled(bool enabled);

    // The strip belongs to the icon box: whatever hides the box hides the strip as well.
    void followHiding(QWidget* box);

signals:
    void entryChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* list_ = nullptr;
    QCheckBox* allSizes_ = nullptr;
    QWidget* box_ = nullptr;
};

}  // namespace fern
