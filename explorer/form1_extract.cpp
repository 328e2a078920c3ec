// SPDX-License-Identifier: GPL-3.0-or-later
// Writing icons: "Extract" writes the icon on view as an ICO file or as a bitmap of its
// renderings, or with "All sizes" ticked every size it is stored in; "Make Icon" turns the
// bitmap on view into a 32 x 32 icon.

#include "form1.h"

#include "apperror.h"
#include "atomicfile.h"
#include "dialogseam.h"
#include "filelistbox.h"
#include "fileservices.h"
#include "iconentries.h"
#include "iconentrystrip.h"
#include "iconexport.h"
#include "iconhandles.h"
#include "imagebox.h"
#include "imagelist.h"
#include "maskedscale.h"
#include "nativenames.h"
#include "palette16.h"
#include "picture.h"
#include "picturewriters.h"
#include "screenmetrics.h"
#include "settingsstore.h"
#include "settingvalues.h"
#include "statuspanels.h"
#include "surfacebox.h"
#include "userfolders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <cstdlib>

namespace fern {

namespace {
// The picture at its own size (a bitmap as decoded; another kind drawn over the mask colour,
// at most 512 pixels a side) for keying before it is scaled.
QImage keyedSource(const Picture& picture, QRgb background)
{
    if (picture.kind() == PictureKind::Bitmap)
        return picture.bitmap();
    QSize own = picture.pixelSize(screenMetrics().pixelsPerInch).expandedTo(QSize(32, 32));
    return picture.render(own.boundedTo(QSize(512, 512)), background);
}
}  // namespace

QColor Form1::maskColour(int defaultIndex) const
{
    return palette16(settingInt(QStringLiteral("maskcol"), defaultIndex, 0, 15));
}

QRgb Form1::chooseMask(int defaultIndex)
{
    // "usemask" "1" (its default) is the box "Don't Use Mask": no colour becomes transparent,
    // and the icon is drawn over the window colour. Otherwise the mask colour is both.
    if (readsetting(QStringLiteral("usemask"), QStringLiteral("1")) == QStringLiteral("1")) {
        ImageList2->maskColor = -1;
        return QApplication::palette().color(QPalette::Base).rgb() & 0xFFFFFF;
    }
    const QRgb mask = maskColour(defaultIndex).rgb() & 0xFFFFFF;
    ImageList2->maskColor = mask;
    return mask;
}

std::optional<QString> Form1::askTargetFile(bool bitmap)
{
    FileDialogCall call;
    call.mode = FileDialogCall::Mode::Save;
    call.filter = bitmap ? QStringLiteral("Window's Bitmap (*.bmp)|*.bmp") : QStringLiteral("Window's Icon (*.ico)|*.ico");
    // No folder stored (or an empty one): the user's Pictures folder, never ours, which an
    // installed program cannot write.
    const QString stored = readsetting(QStringLiteral("extractdir"));
    call.initialDir = stored.isEmpty() ? defaultSaveFolder() : stored;
    return dialogs().fileDialog(call);  // the name is used exactly as returned
}

void Form1::extractbtn_Click()
{
    const bool bitmap = readsetting(QStringLiteral("extractbmp"), QStringLiteral("0")) == QStringLiteral("1");
    const std::optional<QString> target = askTargetFile(bitmap);
    if (!target)
        return;  // cancelled: nothing is written, nothing said
    HICON handle = 0;
    try {
        // 1. The icon and the frame: an animated cursor's current frame, or the icon on view.
        int index = 0, frame = 1;
        if (gobtn->isVisible())
            frame = int(StatusBar1->text(4).toDouble());
        else
            index = std::abs(int(StatusBar1->text(4).toDouble()) - 1);
        const int step = std::max(0, frame - 1);  // frame numbers count from 1

        if (!bitmap && !entrystrip->isHidden() && entrystrip->allSizes()) {
            // "All sizes", offered beside the icon box (not for animated cursors): the group
            // as stored, every size byte for byte, instead of one 32 x 32 drawing. Then as
            // below: the message, the new file listed, icon 1 shown again.
            writeFileAtomically(*target, iconGroupFile(picname, index));
            msgbox(QStringLiteral("Icon saved to \r") + *target + u'.');
            file1->refresh();
            showicons();
            return;
        }

        // 2, 3.
        handle = ExtractIconA(0, nativeName(picname), index);
        if (!handle)
            throw AppError(existingFileName(picname).isEmpty() ? err::FileNotFound : err::InvalidPicture);
        ImageList2->clear();
        const int size = renderingSizeForIndex(settingInt(QStringLiteral("iconsize"), 1, 0, 3));
        QString message;
        if (bitmap) {
            // 4. The renderings over the mask colour, in a bitmap the size of the icon box.
            const QRgb mask = maskColour(13).rgb() & 0xFFFFFF;
            dllpicbox->clearDrawing(mask);
            Surface& s = dllpicbox->surface();
            DrawIconEx(s, 0, 0, handle, size, size, step, 0, DI_NORMAL);
            if (size < 64) {
                DrawIconEx(s, size, 0, handle, size, size, step, 0, DI_MASK);
                DrawIconEx(s, 0, size, handle, size, size, step, 0, DI_IMAGE);
            }
            dllpicbox->refresh();
            writeBmpFile(s.image(), *target);
            message = QStringLiteral("Icon, image and mask saved to \r") + *target + u'.';
        } else {
            // 5. An ICO file of 32 x 32, whatever the rendering size says.
            dllpicbox->resize(36, 36);
            ImageList2->imageWidth = ImageList2->imageHeight = 32;
            const QRgb background = chooseMask(13);
            dllpicbox->clearDrawing(background);
            DrawIconEx(dllpicbox->surface(), 0, 0, handle, 32, 32, step, 0, DI_NORMAL);
            dllpicbox->refresh();
            ImageList2->add(dllpicbox->surface().image().copy(0, 0, 32, 32));
            writeIcoFile(ImageList2->extractIcon(1), *target);
            message = QStringLiteral("Icon saved to \r") + *target + u'.';
        }
        // 6, 7.
        DestroyIcon(handle);
        handle = 0;
        ImageList2->clear();
        msgbox(message);
        // 8. The new file is listed; the browser starts again from icon 1.
        file1->refresh();
        showicons();
    } catch (const AppError& e) {
        if (handle)
            DestroyIcon(handle);
        ImageList2->clear();
        errorBox(QStringLiteral("Icon Create Error"), e);
    }
}

void Form1::MakeIcon_Click()
{
    const std::optional<QString> target = askTargetFile(false);
    if (!target)
        return;
    try {
        // 1, 2. The picture brought to the list's 32 x 32.
        ImageList2->clear();
        ImageList2->imageWidth = ImageList2->imageHeight = 32;
        const Picture picture = loadPicture(picname, QSize(), screenMetrics().pixelsPerInch);
        // 3. The mask colour, unless the user asked for none.
        const QRgb background = chooseMask(15);
        // 4. The picture itself goes into the list at 32 x 32. With a mask colour it is keyed
        // before it is scaled, so that no blend of it stays round the shape as a halo.
        ImageList2->add(ImageList2->maskColor < 0 ? picture.render(QSize(32, 32), background)
                                                  : scaleKeyed(keyedSource(picture, background), QSize(32, 32),
                                                               background));
        writeIcoFile(ImageList2->extractIcon(1), *target);
        // 5, 6.
        ImageList2->clear();
        msgbox(QStringLiteral("Icon saved to \r") + *target + u'.');
        file1->refresh();
        File1_Click();
    } catch (const AppError& e) {
        ImageList2->clear();
        errorBox(QStringLiteral("Icon Create Error"), e);
    }
}

}  // namespace fern
