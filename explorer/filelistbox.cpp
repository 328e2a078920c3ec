// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelistbox.h"

#include "fileuris.h"
#include "nativenames.h"

#include <QDir>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace fern {

// folder_ is called each time entries are dragged, so a drag uses the folder the list shows at
// that moment. FileListBox passes a lambda that returns its current path_.
FileNameModel::FileNameModel(std::function<QString()> folder, QObject* parent)
    : QAbstractListModel(parent), folder_(std::move(folder))
{
}

void FileNameModel::setNames(NameList names)
{
    // A reset rather than row inserts: views drop their current index and selection on a reset.
    // That is why reload and restoreView set the current entry again afterwards.
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

// The list is flat. A valid parent (a row) has no children, and only the invalid root reports the
// names.
int FileNameModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(names_.size()); }

QVariant FileNameModel::data(const QModelIndex& index, int role) const
{
    // An index that points past the end of the names yields an empty QVariant instead of reading
    // out of range.
    if (!index.isValid() || index.row() >= names_.size())
        return {};
    // The list keeps the file system's bytes; bytes that are not UTF-8 show as U+FFFD.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return displayName(names_.at(index.row()));
    return {};
}

Qt::ItemFlags FileNameModel::flags(const QModelIndex& index) const
{
    // Only real rows are drag-enabled; the invalid root index gets no drag flag.
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QStringList FileNameModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

Qt::DropActions FileNameModel::supportedDragActions() const { return Qt::CopyAction; }

QMimeData* FileNameModel::mimeData(const QModelIndexList& indexes) const
{
    // The folder is asked once per drag, not once per entry.
    const QString folder = folder_();
    QStringList paths;
    for (const QModelIndex& index : indexes) {
        // The slash is added only when the folder lacks one. For example, the root "/" with
        // "a.txt" gives "/a.txt", and "/home/u" with "a.txt" gives "/home/u/a.txt".
        if (index.isValid() && index.row() < names_.size())
            paths << (folder.endsWith(u'/') ? folder : folder + u'/') + names_.at(index.row());
    }
    // When no valid row is left there is no data to offer, so null is returned instead of an empty
    // object.
    if (paths.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), fileUriList(paths));
    return data;
}

// The lambda reads path_ live, so the model never holds its own copy of the folder. The model is a
// child of the list and is deleted with it.
FileListBox::FileListBox(QWidget* parent)
    : QListView(parent), model_(new FileNameModel([this] { return path_; }, this))
{
    setModel(model_);
    // Files go out to file managers, editors and mail; nothing is dropped on the list itself.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    // Batched layout of 2000 rows a time, with uniform item sizes, lets a folder of 100,000 names
    // be laid out in steps instead of being measured row by row.
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse picks come from clicked here. Keyboard picks are reported by keyPressEvent.
    connect(this, &QListView::clicked, this, [this](const QModelIndex&) { emit entryClicked(); });
}

void FileListBox::reload(const QString& folder)
{
    // The current name is taken before setNames, because the model reset drops the current index.
    QString keep = fileName();
    // If FolderListing throws, setNames is never reached and the old names stay.
    model_->setNames(FolderListing(folder).files(compiled_));
    // The old name is sought only when the list is re-read for the folder it already shows. For
    // example, current "b.png" at row 3 moves to row 4 when "a0.png" is added, and indexOf finds
    // it there. NoUpdate makes it current without selecting it.
    if (!keep.isEmpty() && folder == path_) {
        int row = model_->names().indexOf(keep);
        if (row >= 0)
            selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    }
}

void FileListBox::setPath(const QString& folder)
{
    // For example, "/home/u/../u/pics/" becomes "/home/u/pics". The listing is built before the
    // overload runs, so a read failure leaves path_ and the names untouched.
    QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    setPath(clean, FolderListing(clean));  // throws before anything changes
}

void FileListBox::setPath(const QString& folder, const FolderListing& listing)
{
    // The folder is cleaned again here because callers of this overload pass it as they have it.
    path_ = QDir::cleanPath(QDir(folder).absolutePath());
    model_->setNames(listing.files(compiled_));
    emit pathChanged();
}

void FileListBox::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    compiled_ = FilePattern(pattern);
    // Nothing is re-read before a folder is set. A read failure here empties the list and is
    // swallowed, so patternChanged still fires.
    if (!path_.isEmpty()) {
        try {
            reload(path_);
        } catch (...) {
            model_->setNames({});
        }
    }
    emit patternChanged();
}

void FileListBox::refresh()
{
    try {
        reload(path_);
    } catch (...) {
        model_->setNames({});
        // Unlike setPath, a failed refresh leaves an empty list before the error goes on to the
        // caller.
        throw;
    }
}

int FileListBox::listCount() const { return model_->rowCount(); }

int FileListBox::listIndex() const
{
    QModelIndex c = currentIndex();
    return c.isValid() ? c.row() : -1;
}

void FileListBox::setListIndex(int row)
{
    // Any row out of range, -1 included, clears the current index and leaves the selection alone.
    // A row in range becomes the only selected row.
    if (row < 0 || row >= listCount())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
}

QString FileListBox::fileName() const
{
    int row = listIndex();
    // listIndex is -1 or a valid row, so at() stays in range.
    return row < 0 ? QString() : model_->names().at(row);
}

QString FileListBox::entry(int row) const
{
    return row >= 0 && row < listCount() ? model_->names().at(row) : QString();
}

bool FileListBox::isSelected(int row) const { return selectionModel()->isSelected(model_->index(row)); }

void FileListBox::setSelected(int row, bool selected)
{
    // Out-of-range rows are ignored. restoreView relies on this when it passes the -1 that indexOf
    // gives for names that are gone.
    if (row < 0 || row >= listCount())
        return;
    selectionModel()->select(model_->index(row), selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// The list has one column, so selected rows equal selected entries.
int FileListBox::selectedCount() const { return int(selectionModel()->selectedRows().size()); }

void FileListBox::revealCurrent()
{
    // The flag is set even without a current entry. resizeEvent keeps scrolling until a mouse
    // press, the wheel or a key clears it.
    revealing_ = true;
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

FileListBox::View FileListBox::view() const
{
    View v;
    v.folder = path_;
    v.current = fileName();
    v.currentRow = listIndex();
    v.scroll = verticalScrollBar()->value();
    // Names, not rows, are kept for the selection. They can be found again after entries are added
    // or removed.
    for (int row = 0; row < listCount(); ++row)
        if (isSelected(row))
            v.selected << entry(row);
    return v;
}

bool FileListBox::restoreView(const View& v, const QString& current)
{
    // A view of another folder, or an empty list, changes nothing and reports no change.
    if (v.folder != path_ || listCount() == 0)
        return false;
    const QString before = fileName();
    const NameList& names = model_->names();
    int row = current.isEmpty() ? -1 : int(names.indexOf(current));
    if (row < 0)
        row = v.current.isEmpty() ? -1 : int(names.indexOf(v.current));
    // For example, when the old current was row 7 and its name is gone from a list now 5 long, row
    // 4 becomes current.
    if (row < 0 && v.currentRow >= 0)
        row = std::min(v.currentRow, listCount() - 1);  // the entry now in the gone one's place
    // The selection is cleared first. Setting the current entry with NoUpdate then selects nothing
    // by itself.
    selectionModel()->clearSelection();
    if (row >= 0)
        selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    // A new name stands alone; otherwise the old selection as far as it still exists.
    if (!current.isEmpty() && row >= 0 && names.at(row) == current) {
        setSelected(row, true);
    } else {
        // When `current` is given but not listed, this branch runs and the old selection is used.
        for (const QString& name : v.selected)
            setSelected(int(names.indexOf(name)), true);
    }
    // Laid out whole first (not a batch at a time), so that the scroll bar reaches as far as
    // the rows do.
    setLayoutMode(QListView::SinglePass);
    doItemsLayout();
    // The scroll is set before scrollTo below, so the current row only moves the view when the
    // restored position leaves it hidden.
    verticalScrollBar()->setValue(v.scroll);
    setLayoutMode(QListView::Batched);
    if (row >= 0)
        scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
    // Names are compared, not rows. The same name at a new row counts as no change, and a name
    // where there was none counts as a change.
    return fileName() != before;
}

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    revealing_ = false;
    // The current row before the press, compared on release to see whether the right click moved
    // it.
    rowAtPress_ = listIndex();
    QListView::mousePressEvent(event);
}

void FileListBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class runs first, so the press and release have already updated the current row.
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        // The press made the row under the pointer current and highlighted it: preview it
        // too, so that the menu's entries act on the row the user sees marked.
        if (listIndex() != rowAtPress_ && indexAt(event->position().toPoint()).isValid())
            emit entryClicked();
        emit rightButtonReleased(event->globalPosition().toPoint());
    }
}

void FileListBox::wheelEvent(QWheelEvent* event)
{
    // Wheel scrolling is the user's own, so revealing stops.
    revealing_ = false;
    QListView::wheelEvent(event);
}

void FileListBox::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The base class lays the list out first, then the current entry is brought back into view.
    if (revealing_ && currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    // Only a left double-click on an entry emits. A double-click on empty space below the rows
    // does not.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit entryDoubleClicked();
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    revealing_ = false;
    int before = listIndex();
    QListView::keyPressEvent(event);
    // A key that leaves the current row where it was does not count as a pick.
    if (listIndex() != before)
        emit entryClicked();
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    emit focusArrived();
}

}  // namespace fern
