// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtftable.h"

#include <QTextCursor>
#include <QTextTable>
#include <algorithm>

namespace fern {

namespace {

constexpr int kMaxTwips = 31680;  // 22 inches, wider than any page

// Rows share one table only when their cell count, left edge and every right edge match; writeTo
// compares each row with the first row of the current group.
bool sameShape(const std::vector<int>& a, int aLeft, size_t aCells, const std::vector<int>& b, int bLeft, size_t bCells)
{
    return aCells == bCells && aLeft == bLeft && a == b;
}

}  // namespace

void RtfTable::addRun(const QString& text, const QTextCharFormat& format)
{
    // Consecutive text of the same format is merged into one run, so a cell later takes fewer
    // insertText calls.
    if (!runs_.empty() && runs_.back().second == format)
        runs_.back().first += text;
    else
        runs_.emplace_back(text, format);
}

void RtfTable::endParagraph(const QTextBlockFormat& format)
{
    paragraphs_.push_back(Paragraph{format, std::move(runs_)});
    // The moved-from vector's state is unspecified, so it is cleared to start the next paragraph
    // empty.
    runs_.clear();
}

void RtfTable::endCell(const QTextBlockFormat& format)
{
    endParagraph(format);
    // Past kMaxColumns cells, the paragraphs join the last cell; for example, a 65th \cell extends
    // the 64th, so no row exceeds 64 columns.
    if (cells_.size() >= size_t(kMaxColumns)) {
        Cell& last = cells_.back();
        last.insert(last.end(), std::make_move_iterator(paragraphs_.begin()), std::make_move_iterator(paragraphs_.end()));
    } else {
        cells_.push_back(std::move(paragraphs_));
    }
    paragraphs_.clear();
}

void RtfTable::endRow(const std::vector<int>& rights, int left)
{
    if (!runs_.empty() || !paragraphs_.empty())  // text after the last cell mark still belongs to a cell
        endCell(QTextBlockFormat());
    // A row without cells is dropped, so writeTable never builds a table of zero columns.
    if (cells_.empty())
        return;
    rows_.push_back(Row{std::move(cells_), rights, left});
    cells_.clear();
}

bool RtfTable::writeTo(QTextCursor& cursor, bool finish)
{
    if (finish && (!cells_.empty() || !paragraphs_.empty() || !runs_.empty())) {
        if (rows_.empty())
            endRow({}, 0);
        else
            endRow(std::vector<int>(rows_.back().rights), rows_.back().left);
    }
    if (rows_.empty())
        return false;
    size_t from = 0;
    // The loop runs to i == rows_.size() so the last group is flushed too; 130 rows of one shape
    // become tables of 64, 64 and 2.
    for (size_t i = 1; i <= rows_.size(); ++i) {
        const bool split = i == rows_.size() || i - from >= size_t(kRowsPerTable) ||
                           !sameShape(rows_[i].rights, rows_[i].left, rows_[i].cells.size(), rows_[from].rights,
                                      rows_[from].left, rows_[from].cells.size());
        if (split) {
            writeTable(cursor, from, i);
            from = i;
        }
    }
    rows_.clear();
    return true;
}

void RtfTable::writeTable(QTextCursor& cursor, size_t from, size_t to)
{
    const Row& shape = rows_[from];
    const int columns = int(shape.cells.size());
    QTextTableFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderCollapse(true);
    f.setCellSpacing(0);
    f.setCellPadding(2);
    f.setMargin(0);
    f.setAlignment(Qt::AlignLeft);
    // Twips divided by 15 give pixels at 96 per inch, since an inch is 1440 twips.
    f.setLeftMargin(std::clamp(shape.left, 0, kMaxTwips) / 15.0);
    // Column widths from the cells' right edges, in pixels at 96 per inch; a cell without a
    // sensible edge takes what its text needs.
    QList<QTextLength> widths;
    int previous = shape.left;
    for (int c = 0; c < columns; ++c) {
        // Left 0 with rights {1440, 2880} gives two 96-pixel columns; a missing or non-increasing
        // edge gives width zero and so a free column.
        const int right = c < int(shape.rights.size()) ? shape.rights[size_t(c)] : previous;
        const int width = std::min(right - previous, kMaxTwips);
        widths.append(width > 0 ? QTextLength(QTextLength::FixedLength, width / 15.0) : QTextLength());
        // Taking the maximum keeps one backward edge from making every following width negative.
        previous = std::max(previous, right);
    }
    f.setColumnWidthConstraints(widths);

    // The cursor still at the last table's end means nothing was written since, so this block is
    // only the separator.
    if (cursor.position() == lastTableEnd_) {
        // The document keeps a block between two tables: between the parts of one table it
        // is drawn as a hairline.
        QTextBlockFormat gap;
        gap.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(gap);
        QTextCharFormat tiny;
        tiny.setFontPointSize(1);
        cursor.setBlockCharFormat(tiny);
    }
    QTextTable* table = cursor.insertTable(int(to - from), columns, f);
    for (size_t r = from; r < to; ++r) {
        const Row& row = rows_[r];
        for (int c = 0; c < columns; ++c) {
            QTextCursor cell = table->cellAt(int(r - from), c).firstCursorPosition();
            // sameShape gave every row in [from, to) the same cell count, so index c is in range.
            const Cell& paragraphs = row.cells[size_t(c)];
            for (size_t p = 0; p < paragraphs.size(); ++p) {
                // The cell's first paragraph reuses the block the table created.
                if (p > 0)
                    cell.insertBlock(paragraphs[p].format);
                else
                    cell.setBlockFormat(paragraphs[p].format);
                for (const auto& [text, format] : paragraphs[p].runs)
                    cell.insertText(text, format);
            }
        }
    }
    cursor.movePosition(QTextCursor::End);
    // Recorded so the next writeTable can tell whether it follows this table directly.
    lastTableEnd_ = cursor.position();
}

}  // namespace fern
