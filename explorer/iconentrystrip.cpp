#include "iconentrystrip.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

namespace fern {

IconEntryStrip::IconEntryStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("entrystrip"));
    QFont small = font();
    small.setPointSizeF(8.0);
    setFont(small);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("entrylist"));
    list_->setToolTip(QStringLiteral("Sizes stored in this icon"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setTextElideMode(Qt::ElideRight);
    // As the row buttons: the arrow keys stay with the file list, which steps the icons.
    list_->setFocusPolicy(Qt::TabFocus);

    allSizes_ = new QCheckBox(QStringLiteral("All sizes"), this);
    allSizes_->setObjectName(QStringLiteral("allsizes"));
    allSizes_->setToolTip(QStringLiteral("Extract writes every size of the icon to one ICO file"));
    allSizes_->setFocusPolicy(Qt::TabFocus);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addWidget(list_, 1);
    layout_->addWidget(allSizes_, 0);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit entryChosen(row);
    });
    hide();
}

void IconEntryStrip::setRows(const std::vector<IconEntryRow>& rows)
{
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const IconEntryRow& r : rows) {
        auto* item = new QListWidgetItem(r.label, list_);
        item->setToolTip(r.label + QStringLiteral(" (") + r.details + u')');
    }
    list_->setCurrentRow(-1);
    list_->clearSelection();
}

int IconEntryStrip::count() const { return list_->count(); }

QString IconEntryStrip::text(int row) const
{
    const QListWidgetItem* item = list_->item(row);
    return item ? item->text() : QString();
}

int IconEntryStrip::chosen() const { return list_->currentRow(); }

void IconEntryStrip::choose(int row) { list_->setCurrentRow(row); }

void IconEntryStrip::setRowForm(bool row)
{
    list_->setFlow(row ? QListView::LeftToRight : QListView::TopToBottom);
    list_->setWrapping(false);
    list_->setHorizontalScrollBarPolicy(row ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(row ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

int IconEntryStrip::wantedWidth() const
{
    int text = 0;
    const QFontMetrics fm(list_->font());
    for (int i = 0; i < list_->count(); ++i)
        text = std::max(text, fm.horizontalAdvance(list_->item(i)->text()));
    const int frame = 2 * list_->frameWidth() + 8;
    const int scroll = list_->count() > 4 ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_) : 0;
    return std::max(text + frame + scroll, allSizes_->sizeHint().width());
}

int IconEntryStrip::rowHeight() const
{
    // One line of entries with room for the scroll bar a long row needs, "All sizes" under it.
    const QFontMetrics fm(list_->font());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    return fm.height() + 6 + 2 * list_->frameWidth() + bar + layout_->spacing() + allSizes_->sizeHint().height();
}

int IconEntryStrip::minimumColumnWidth() const
{
    // Room for a size, "48x48", with the depth cut off; the tooltip tells the rest.
    return QFontMetrics(list_->font()).horizontalAdvance(QStringLiteral("256x256")) + 2 * list_->frameWidth() + 8;
}

bool IconEntryStrip::allSizes() const { return allSizes_->isChecked(); }

void IconEntryStrip::setAllSizesEnabled(bool enabled) { allSizes_->setEnabled(enabled); }

void IconEntryStrip::followHiding(QWidget* box)
{
    box_ = box;
    box->installEventFilter(this);
}

bool IconEntryStrip::eventFilter(QObject* watched, QEvent* event)
{
    // HideToParent comes with every hide(), also while the window itself is not on screen.
    if (watched == box_ && event->type() == QEvent::HideToParent)
        hide();
    return QWidget::eventFilter(watched, event);
}

}  // namespace fern
