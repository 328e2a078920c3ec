// SPDX-License-Identifier: GPL-3.0-or-later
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

    // Scrolls the current entry into view, now and again whenever the list is laid out anew
    // (the window is shown, framed, resized), until the user scrolls or picks himself.
    void revealCurrent();

    // What a user sees of the list: its folder, the current and selected names and how far
    // it is scrolled. Another list of the same folder (the main window made anew) takes it
    // back with restoreView: the names that still exist are selected again, the current entry
    // is `current` when given and listed, else the old one, else the entry now in its place,
    // and the scroll position is kept as far as the list still reaches.
    struct View {
        QString folder, current;
        QStringList selected;
        int currentRow = -1, scroll = 0;
    };
    View view() const;
    // Returns true when the current entry is another one than before.
    bool restoreView(const View& view, const QString& current = QString());

signals:
    void pathChanged();
    void patternChanged();
    // The user picked an entry, with the mouse or the keyboard.
    void entryClicked();
    void entryDoubleClicked();
    void rightButtonReleased(const QPoint& globalPos);
    void focusArrived();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void reload(const QString& folder);

    FileNameModel* model_;
    bool revealing_ = false;  // keep the current entry in view as the list is laid out
    int rowAtPress_ = -1;     // the current entry before the last mouse press
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    FilePattern compiled_;
};

}  // namespace fern
