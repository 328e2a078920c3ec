// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconentrystrip.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace fern {

namespace {
constexpr int kShortest = 4;  // characters the row shows of an entry at least

// A drop-down list that, where the row is too narrow for the entry it shows, shows its size
// alone ("256x256"), and cuts that with an ellipsis only when even the size does not fit.
class EntryComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
            opt.currentText = placeholderText();
        }
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        const int room = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width();
        if (opt.fontMetrics.horizontalAdvance(opt.currentText) > room) {
            const QString size = opt.currentText.section(QStringLiteral(", "), 0, 0);
            opt.currentText = opt.fontMetrics.elidedText(size, Qt::ElideRight, room);
        }
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};
}  // namespace

IconEntryStrip::IconEntryStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("entrystrip"));
    // It may stand over the icon's lower edge: it hides what is under it rather than mix.
    setAutoFillBackground(true);
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);

    list_ = new EntryComboBox(this);
    list_->setObjectName(QStringLiteral("entrylist"));
    list_->setToolTip(QStringLiteral("Sizes stored in this icon"));
    // As the row buttons: a click leaves the focus, and the arrow keys, with the file list.
    list_->setFocusPolicy(Qt::TabFocus);
    list_->setMaxVisibleItems(16);
    // Narrow rows cut the entry shown short rather than push "All sizes" out.
    list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list_->setMinimumContentsLength(kShortest);
    list_->setIconSize(QSize(0, 0));

    allSizes_ = new QCheckBox(QStringLiteral("All sizes"), this);
    allSizes_->setObjectName(QStringLiteral("allsizes"));
    allSizes_->setToolTip(QStringLiteral("Extract writes every size of the icon to one ICO file"));
    allSizes_->setFocusPolicy(Qt::TabFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(list_, 1);
    layout->addWidget(allSizes_, 0);

    connect(list_, qOverload<int>(&QComboBox::activated), this, &IconEntryStrip::entryChosen);
    hide();
}

void IconEntryStrip::setRows(const std::vector<IconEntryRow>& rows)
{
    const QSignalBlocker quiet(list_);
    list_->clear();
    int widest = 0;
    const QFontMetrics fm(list_->font());
    for (const IconEntryRow& r : rows) {
        list_->addItem(r.label);
        list_->setItemData(list_->count() - 1, r.label + QStringLiteral(" (") + r.details + u')', Qt::ToolTipRole);
        widest = std::max(widest, fm.horizontalAdvance(r.label));
    }
    // Until one is chosen the row says how many there are.
    list_->setPlaceholderText(rows.size() == 1 ? QStringLiteral("1 size")
                                               : QStringLiteral("%1 sizes").arg(rows.size()));
    list_->setCurrentIndex(-1);
    // The list that drops down shows each entry whole, however narrow the row.
    list_->view()->setMinimumWidth(widest + 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
}

int IconEntryStrip::count() const { return list_->count(); }

QString IconEntryStrip::text(int row) const { return list_->itemText(row); }

int IconEntryStrip::chosen() const { return list_->currentIndex(); }

void IconEntryStrip::choose(int row)
{
    list_->setCurrentIndex(row);
    emit entryChosen(row);
}

int IconEntryStrip::wantedWidth() const
{
    const QFontMetrics fm(list_->font());
    int text = fm.horizontalAdvance(list_->placeholderText());
    for (int i = 0; i < list_->count(); ++i)
        text = std::max(text, fm.horizontalAdvance(list_->itemText(i)));
    // The frame and the arrow as the style draws them round the shortest text.
    const int frame = list_->sizeHint().width() - kShortest * fm.horizontalAdvance(QLatin1Char('x'));
    return text + frame + 2 + allSizes_->sizeHint().width();
}

int IconEntryStrip::rowHeight() const { return std::max(list_->sizeHint().height(), allSizes_->sizeHint().height()); }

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
