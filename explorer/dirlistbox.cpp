// SPDX-License-Identifier: GPL-3.0-or-later
#include "dirlistbox.h"

#include "apperror.h"
#include "nativenames.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QStyle>

namespace fern {

namespace {
// The role holds each entry's full path, kept apart from the indented text on show.
constexpr int PathRole = Qt::UserRole + 1;
}

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this, &DirListBox::openEntry);
}

void DirListBox::setPath(const QString& folder)
{
    // A relative folder resolves against the current folder, and cleanPath removes "..", so the
    // ancestors that fill lists are real parts of the path.
    QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // The listing is read before any member changes, so a throw leaves path_, listing_ and the
    // items untouched.
    FolderListing listing(clean);  // throws before anything changes
    const QStringList children = listing.folders().toStringList();
    path_ = clean;
    listing_ = std::move(listing);
    // pathChanged is emitted only after path_ and listing_ both hold the new folder, so a slot
    // that reads listing() sees it.
    fill(clean, children);
    emit pathChanged();
}

// When the folder has gone, the refresh throws and the old list stays.
void DirListBox::refresh() { setPath(path_); }

void DirListBox::fill(const QString& folder, const QStringList& children)
{
    clear();
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    // SkipEmptyParts makes "/" yield no parts, so the root entry alone is current.
    QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    auto add = [this](const QIcon& icon, const QString& text, const QString& path, int depth) {
        // The path keeps the file system's bytes; what is shown has U+FFFD for those not UTF-8.
        auto* item = new QListWidgetItem(icon, QString(depth * 2, u' ') + displayName(text), this);
        item->setData(PathRole, path);
        item->setToolTip(displayName(path));
        return item;
    };
    QListWidgetItem* current = add(open, QStringLiteral("/"), at, 0);
    int depth = 0;
    for (const QString& p : parts) {
        // Because at starts as "/", the first part gives "/home" rather than "//home"; later parts
        // give "/home/u".
        at = at.endsWith(u'/') ? at + p : at + u'/' + p;
        current = add(open, p, at, ++depth);
    }
    // Subfolders sit one level below the current folder: in "/home" (depth 1) they are indented by
    // 4 spaces.
    for (const QString& c : children)
        add(closed, c, at.endsWith(u'/') ? at + c : at + u'/' + c, depth + 1);
    // The current folder's own entry, the last ancestor, is selected rather than a subfolder.
    setCurrentItem(current);
}

void DirListBox::openEntry(QListWidgetItem* item)
{
    if (!item)
        return;
    QString target = item->data(PathRole).toString();
    try {
        setPath(target);
    } catch (const AppError& e) {
        // A failure on an entry the user opened becomes a signal instead of leaving the slot, and
        // the list stays on the old folder.
        emit openFailed(e.number(), e.description());
    }
}

void DirListBox::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the current item here and is accepted, so the base class does not receive it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openEntry(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace fern
