// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturemenu.h"

#include "apperror.h"
#include "dialogseam.h"
#include "programstarter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>

namespace fern {

// Returns the picture at its full pixel size with transparency kept: a bitmap comes back as it is,
// is read again from file, or is enlarged, and any other kind is drawn into a fresh image.
QImage pictureAtOwnSize(const Picture& picture, const QString& file, double pixelsPerInch)
{
    // The size is held at 1 x 1 or more, so a picture that reports 0 x 0 still gives a one-pixel
    // image and a valid scaling target.
    const QSize own = picture.pixelSize(pixelsPerInch).expandedTo(QSize(1, 1));
    if (picture.kind() == PictureKind::Bitmap) {
        const QImage& bitmap = picture.bitmap();
        // The HIMETRIC round trip may differ from the pixel count by one.
        const bool reduced = bitmap.width() + 1 < own.width() || bitmap.height() + 1 < own.height();
        // A bitmap up to one pixel short on a side counts as full. For an own size of 800 x 600, a
        // 799 x 600 bitmap is returned as it is, and a 400 x 300 one is treated as reduced.
        if (!reduced)
            return bitmap;
        if (!file.isEmpty()) {
            try {
                // Only a non-null bitmap from the new read replaces the reduced one; a file that
                // now gives another kind falls through to enlarging.
                Picture full = loadPicture(file, QSize(), pixelsPerInch);
                if (full.kind() == PictureKind::Bitmap && !full.bitmap().isNull())
                    return full.bitmap();
            } catch (const AppError&) {
                // Changed or gone since it was shown: the pixels on view are all there is.
            }
        }
        // The bitmap is stretched to exactly the own size, without keeping its aspect, so its
        // extents match what the panels report.
        return bitmap.scaled(own, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A non-bitmap picture is drawn at its own size; when the image cannot be allocated, the null
    // result makes the copy do nothing.
    QImage out(own, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    // The transparent fill keeps areas the picture does not paint transparent on the clipboard.
    out.fill(Qt::transparent);
    QPainter p(&out);
    picture.draw(p, QRectF(QPointF(0, 0), QSizeF(own)));
    return out;
}

void copyPictureToClipboard(const QImage& image)
{
    // A null image leaves the clipboard's contents unchanged.
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
}

void openWithDefaultApplication(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(u'/');
    // The working folder is everything before the last slash: "/a/b.png" gives "/a", "/b.png"
    // gives "/", and a name without a slash gives an empty folder.
    const QString folder = slash > 0 ? file.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
    try {
        programStarter().start({QStringLiteral("xdg-open"), {file}, folder});
    } catch (const AppError& e) {
        // The error's number and description are shown in a box with only an OK button.
        msgbox(QStringLiteral("An Error has occurred.\rNumber: %1\rDescription: %2").arg(e.number()).arg(e.description()),
               MsgButtons::Ok, MsgIcon::None, QStringLiteral("File Error"));
    }
}

void addPictureEntries(QMenu* menu, PictureEntries entries)
{
    QAction* copy = menu->addAction(QStringLiteral("&Copy Picture"));
    copy->setObjectName(QStringLiteral("CopyPicture"));
    // The image function is called only when the entry is chosen, not when the menu is built; an
    // empty function yields a null image, which the copy ignores.
    QObject::connect(copy, &QAction::triggered, menu, [image = entries.image] {
        QApplication::setOverrideCursor(Qt::BusyCursor);  // a reduced photograph is read in full
        const QImage shown = image ? image() : QImage();
        // The busy cursor is restored before the clipboard is touched, so it never stays on.
        QApplication::restoreOverrideCursor();
        copyPictureToClipboard(shown);
    });
    QAction* open = menu->addAction(QStringLiteral("&Open With Default Application"));
    open->setObjectName(QStringLiteral("OpenWithDefault"));
    open->setEnabled(!entries.file.isEmpty());
    // The menu is the connection's context, so both handlers are dropped together with the menu.
    QObject::connect(open, &QAction::triggered, menu, [file = entries.file] { openWithDefaultApplication(file); });
}

}  // namespace fern
