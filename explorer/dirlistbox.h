// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder list: the current folder's ancestors from "/" down, then its subfolders,
// indented like a tree. A double click or Enter on an entry opens that folder.

#include "folderlisting.h"

#include <QListWidget>

namespace fern {

class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Lists folder and fires pathChanged. Throws AppError when it cannot be listed; the
    // list then stays as it was.
    void setPath(const QString& folder);
    void refresh();
    // What the last setPath read of path(): the file list is cut from it rather than
    // reading the folder a second time.
    const FolderListing& listing() const { return listing_; }

signals:
    void pathChanged();
    // A folder the user opened could not be read.
    void openFailed(int number, const QString& description);

private:
    void fill(const QString& folder, const QStringList& children);
    void openEntry(QListWidgetItem* item);
    void keyPressEvent(QKeyEvent* event) override;

    QString path_;
    FolderListing listing_;
};

}  // namespace fern
