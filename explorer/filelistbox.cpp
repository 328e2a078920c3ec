#include "filelistbox.h"

#include "fileuris.h"
#include "nativenames.h"

#include <QDir>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace fern {

FileNameModel::FileNameModel(std::function<QString()> folder, QObject* parent)
    : QAbstractListModel(parent), folder_(std::move(folder))
{
}

void FileNameModel::setNames(NameList names)
{
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int FileNameModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(names_.size()); }

QVariant FileNameModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= names_.size())
        return {};
    // The list keeps the file system's bytes; bytes that are not UTF-8 show as U+FFFD.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return displayName(names_.at(index.row()));
    return {};
}

Qt::ItemFlags FileNameModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QStringList FileNameModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

Qt::DropActions FileNameModel::supportedDragActions() const { return Qt::CopyAction; }

QMimeData* FileNameModel::mimeData(const QModelIndexList& indexes) const
{
    const QString folder = folder_();
    QStringList paths;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < names_.size())
            paths << (folder.endsWith(u'/') ? folder : folder + u'/') + names_.at(index.row());
    }
    if (paths.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), fileUriList(paths));
    return data;
}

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
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::clicked, this, [this](const QModelIndex&) { emit entryClicked(); });
}

void FileListBox::reload(const QString& folder)
{
    QString keep = fileName();
    model_->setNames(FolderListing(folder).files(compiled_));
    if (!keep.isEmpty() && folder == path_) {
        int row = model_->names().indexOf(keep);
        if (row >= 0)
            selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    }
}

void FileListBox::setPath(const QString& folder)
{
    QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    setPath(clean, FolderListing(clean));  // throws before anything changes
}

void FileListBox::setPath(const QString& folder, const FolderListing& listing)
{
    path_ = QDir::cleanPath(QDir(folder).absolutePath());
    model_->setNames(listing.files(compiled_));
    emit pathChanged();
}

void FileListBox::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    compiled_ = FilePattern(pattern);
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
    if (row < 0 || row >= listCount())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
}

QString FileListBox::fileName() const
{
    int row = listIndex();
    return row < 0 ? QString() : model_->names().at(row);
}

QString FileListBox::entry(int row) const
{
    return row >= 0 && row < listCount() ? model_->names().at(row) : QString();
}

bool FileListBox::isSelected(int row) const { return selectionModel()->isSelected(model_->index(row)); }

void FileListBox::setSelected(int row, bool selected)
{
    if (row < 0 || row >= listCount())
        return;
    selectionModel()->select(model_->index(row), selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int FileListBox::selectedCount() const { return int(selectionModel()->selectedRows().size()); }

void FileListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        emit rightButtonReleased(event->globalPosition().toPoint());
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit entryDoubleClicked();
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    int before = listIndex();
    QListView::keyPressEvent(event);
    if (listIndex() != before)
        emit entryClicked();
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    emit focusArrived();
}

}  // namespace fern
