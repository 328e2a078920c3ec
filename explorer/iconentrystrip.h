#pragma once
// The strip beside the icon box that lists the entries of the icon on view (each size and
// depth the icon is stored in) and offers "All sizes" to Extract. It only shows what
// iconentries.h reads; the main window decides what a choice draws.

#include "iconentries.h"

#include <QWidget>
#include <vector>

class QVBoxLayout;
class QCheckBox;
class QListWidget;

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
    // Chooses row as a click does (entryChosen follows).
    void choose(int row);

    // The entries in a column beside the box, or in a row under it; "All sizes" below either.
    void setRowForm(bool row);
    // The width the longest entry asks for as a column, and the height of a row.
    int wantedWidth() const;
    int rowHeight() const;
    int minimumColumnWidth() const;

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
    QVBoxLayout* layout_ = nullptr;
    QListWidget* list_ = nullptr;
    QCheckBox* allSizes_ = nullptr;
    QWidget* box_ = nullptr;
};

}  // namespace fern
