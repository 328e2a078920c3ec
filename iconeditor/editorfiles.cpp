// SPDX-License-Identifier: GPL-3.0-or-later
#include "editorfiles.h"

#include "editorrules.h"
#include "pictureprobe.h"

#include <QPainter>
#include <algorithm>

namespace fern::editor {

QString openFilter()
{
    // Seven description and pattern pairs, all joined by "|". Within a pair, several patterns are
    // separated by ";", as in "*.ico;*.cur".
    return QStringLiteral("Icon files (*.ico, *.cur)|*.ico;*.cur|Windows Bitmaps (*.bmp)|*.bmp|Compuserve GIF files "
                          "(*.gif)|*.gif|JPEG files (*.jpg)|*.jpg|Windows Meta Files (*.wmf)|*.wmf|Windows Enhanced "
                          "Meta Files (*.emf)|*.emf|Run Length Encoded (*.rle)|*.rle");
}

QString saveAsFilter() { return QStringLiteral("Icon files (*.ico)|*.ico|Windows Bitmaps (*.bmp)|*.bmp"); }

QString firstClosingFilter() { return QStringLiteral("Icon files (*.ico)|*.ico|Windows Bitmap Files (*.bmp)|*.bmp"); }

// Only the last three characters count, so "pic.Ico" and "x.bico" both save as icons, while
// "a.icon" ("CON") does not. A name shorter than three characters is compared whole.
bool savesAsIcon(const QString& path) { return path.right(3).toUpper() == QLatin1String("ICO"); }

QString withBmpEnding(const QString& path)
{
    // Only an extension is replaced: cutting three letters from "smile" would write "smbmp",
    // a name the user never typed. A leading dot starts a hidden name, not an extension.
    const qsizetype folderEnd = path.lastIndexOf(u'/') + 1;
    // Worked cases: "pic.ico" gives folderEnd 0 and dot 3, so the result is "pic.bmp".
    // "/a.b/smile" gives folderEnd 5 and dot 2, so ".bmp" is appended. "/x/.hide" has dot equal to
    // folderEnd (3), so it becomes "/x/.hide.bmp".
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot > folderEnd)
        return path.left(dot) + QStringLiteral(".bmp");
    return path + QStringLiteral(".bmp");
}

// With no '/', lastIndexOf gives -1, so the whole path is returned.
QString fileTitle(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString editorCaption(const QString& title)
{
    return QStringLiteral("Tessel Editor [%1]").arg(title.isEmpty() ? QStringLiteral("New Image") : title);
}

bool needsSizeMessage(QSize himetric, double pixelsPerInch)
{
    // The comparison is exact, so a reported size that differs from the converted 32-pixel side by
    // even one HIMETRIC unit still asks for the message.
    const int side = pixelsToHimetric(kImageSize, pixelsPerInch);
    return himetric.width() != side || himetric.height() != side;
}

QSize naturalPixelSize(const Picture& picture, double pixelsPerInch)
{
    // Metafiles have no pixels of their own. They, and any kind the switch does not return for,
    // are sized from their HIMETRIC extent at the given resolution.
    switch (picture.kind()) {
    case PictureKind::Bitmap: return picture.bitmap().size();
    case PictureKind::Icon: return picture.icon().color.size();
    case PictureKind::Metafile: break;
    }
    const QSize h = picture.himetric();
    return QSize(himetricToPixels(h.width(), pixelsPerInch), himetricToPixels(h.height(), pixelsPerInch));
}

QImage openedImage(const Picture& picture, QRgb background, double pixelsPerInch)
{
    QImage out(kImageSize, kImageSize, QImage::Format_RGB32);
    // Full alpha is forced because Format_RGB32 expects 0xFF in the top byte, whatever the
    // caller's colour carries there.
    out.fill(0xFF000000u | background);
    const QSize natural = naturalPixelSize(picture, pixelsPerInch);
    // A picture with zero width or height leaves the plain background image.
    if (natural.isEmpty())
        return out;
    // Drawn at its own size into the small image: the painter clips what lies beyond, so a
    // large picture costs no image of its full size.
    QPainter p(&out);
    picture.draw(p, QRectF(QPointF(0, 0), QSizeF(natural)));
    return out;
}

IconImage editorIcon(ImageList& list, const QImage& image, QRgb maskColour)
{
    // Clearing first makes the added image the list's only entry before the icon is extracted.
    list.clear();
    list.imageWidth = list.imageHeight = kImageSize;
    list.add(image);
    // The alpha byte is dropped, so only the RGB value selects the transparent pixels.
    list.maskColor = maskColour & 0xFFFFFF;
    IconImage icon = list.extractIcon(1);
    list.clear();
    return icon;
}

QImage iconOverMask(const IconImage& icon, QRgb maskColour)
{
    // Rendered at the icon's own colour size, with the mask colour filling the transparent pixels.
    return Picture::fromIcon(icon, QSize()).render(icon.color.size(), maskColour & 0xFFFFFF);
}

QString replaceQuestion(const QString& path)
{
    // "\r" breaks the message into two lines, as in the editor's other message boxes.
    return path + QStringLiteral(" already exists.\rDo you want to replace it?");
}

QString replaceQuestionTitle() { return QStringLiteral("Replace File"); }

}  // namespace fern::editor
