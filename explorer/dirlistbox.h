#pragma once
// The folder list: the current folder's ancestors from "/" down, then its subfolders,
// indented like a tree. A double click or Enter on an entry opens that folder.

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

signals:
    void pathChanged();
    // A folder the user opened could not be read.
    void openFailed(int number, const QString& description);

private:
    void fill(const QString& folder, const QStringList& children);
    void openEntry(QListWidgetItem* item);
    void keyPressEvent(QKeyEvent* event) override;

    QString path_;
};

}  // namespace fern
