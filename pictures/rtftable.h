// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of an RTF table, gathered while the reader reads them and written into the
// document as text tables. Rows of one shape (the same cell boundaries) share a table. A long
// table is written as a run of tables of at most kRowsPerTable rows each: the text document
// rebuilds a table's cell grid whenever rows are added, so one table of thousands of rows
// would cost time in proportion to its length for every row.

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <utility>
#include <vector>

class QTextCursor;

namespace fern {

class RtfTable {
public:
    static constexpr int kRowsPerTable = 64;
    // Cells past this many in one row are read into its last cell.
    static constexpr int kMaxColumns = 64;

    // Nothing gathered, not even part of a row.
    bool empty() const { return rows_.empty() && cells_.empty() && paragraphs_.empty() && runs_.empty(); }
    qsizetype completeRows() const { return qsizetype(rows_.size()); }

    // Text (or an object character with its image format) of the current cell.
    void addRun(const QString& text, const QTextCharFormat& format);
    // A paragraph mark inside the current cell.
    void endParagraph(const QTextBlockFormat& format);
    // The end of a cell (\cell); format is that of its last paragraph.
    void endCell(const QTextBlockFormat& format);
    // The end of a row (\row): rights are the cells' right edges in twips (\cellx), left the
    // row's left edge (\trleft).
    void endRow(const std::vector<int>& rights, int left);

    // Writes the complete rows at cursor, which must be at the end of the document, after
    // the text of its block, and leaves the cursor in the block after them. finish: a row cut
    // short is written too, else kept. True when anything was written.
    bool writeTo(QTextCursor& cursor, bool finish);

private:
    struct Paragraph {
        QTextBlockFormat format;
        std::vector<std::pair<QString, QTextCharFormat>> runs;
    };
    using Cell = std::vector<Paragraph>;
    struct Row {
        std::vector<Cell> cells;
        std::vector<int> rights;
        int left = 0;
    };

    // Writes rows [from, to), all of one shape, as one table.
    void writeTable(QTextCursor& cursor, size_t from, size_t to);

    std::vector<Row> rows_;
    std::vector<Cell> cells_;            // the row being read
    std::vector<Paragraph> paragraphs_;  // the cell being read
    std::vector<std::pair<QString, QTextCharFormat>> runs_;  // its paragraph being read
    int lastTableEnd_ = -1;  // the document position after the last table written
};

}  // namespace fern
