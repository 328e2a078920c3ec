#pragma once
// The file list: the files of one folder that match the pattern, hidden and special files
// included, with extended multiple selection. A model over the folder reading's own sorted
// names (strings made only for the rows shown) keeps a folder of 100,000 files quick to
// fill and to scroll.

#include "filepattern.h"
#include "folderlisting.h"

#include <QAbstractListModel>
#include <QListView>
#include <functional>

namespace fern {

class FileNameModel : public QAbstractListModel {
    Q_OBJECT
public:
    // folder: the folder the names are in, asked when entries are dragged.
    FileNameModel(std::function<QString()> folder, QObject* parent);
    void setNames(NameList names);
    const NameList& names() const { return names_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Dragged entries go as a text/uri-list of their paths, names that are not UTF-8 kept.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    std::function<QString()> folder_;
    NameList names_;
};

class FileListBox : public QListView {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Lists folder and fires pathChanged. Throws AppError when the folder cannot be read;
    // the list then stays as it was.
    void setPath(const QString& folder);
    // The same with the folder already read, as the folder list has just done.
    void setPath(const QString& folder, const FolderListing& listing);
    QString pattern() const { return pattern_; }
    // Fires patternChanged after re-reading the list with the new pattern.
    void setPattern(const QString& pattern);
    // Re-reads the current folder, keeping the current entry's name where it still exists.
    // Throws AppError when the folder cannot be read; the list is then emptied.
    void refresh();

    int listCount() const;
    int listIndex() const;  // -1 when there is no current entry
    void setListIndex(int row);
    QString fileName() const;  // the current entry's name, empty when none
    QString entry(int row) const;
    int listIndexOf(const QString& name) const { return model_->names().indexOf(name); }  // -1 when absent
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    int selectedCount() const;

signals:
    void pathChanged();
    void patternChanged();
    // The user picked an entry, with the mouse or the keyboard.
    void entryClicked();
    void entryDoubleClicked();
    void rightButtonReleased(const QPoint& globalPos);
    void focusArrived();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void reload(const QString& folder);

    FileNameModel* model_;
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    FilePattern compiled_;
};

}  // namespace fern
