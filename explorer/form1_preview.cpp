// SPDX-License-Identifier: GPL-3.0-or-later
// The preview dispatch (File1_Click), the scaled picture preview, and the actual-size view
// (previewpic) with its tool window and graphic viewer.

#include "form1.h"

#include "apperror.h"
#include "dialogseam.h"
#include "filelistbox.h"
#include "iconfile.h"
#include "iconhandles.h"
#include "imagebox.h"
#include "nativenames.h"
#include "picture.h"
#include "previewrules.h"
#include "programstarter.h"
#include "richtextbox.h"
#include "screenmetrics.h"
#include "settingvalues.h"
#include "statuspanels.h"
#include "surfacebox.h"
#include "toolwindow.h"
#include "viewers.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <cmath>

namespace fern {

namespace {
// The side a picture is first decoded at for the viewer, before its full decode arrives.
constexpr int kQuickSide = 512;

bool slideShowRunning(const QPushButton* autoBtn) { return autoBtn->text() == QStringLiteral("Play"); }

// The "Number: " variant of the error box, as the actual-size view words it.
void viewerErrorBox(const AppError& e)
{
    msgbox(QStringLiteral("An Error has occurred.\rNumber: %1\rDescription: %2").arg(e.number()).arg(e.description()),
           MsgButtons::Ok, MsgIcon::None, QStringLiteral("File Error"));
}
}  // namespace

ToolWindow* Form1::toolWindow() { return WindowRegistry::instance().window<ToolWindow>(windowname::toolWindow); }
GraphicViewer* Form1::graphicViewer() { return WindowRegistry::instance().window<GraphicViewer>(windowname::graphicViewer); }
TextViewer* Form1::textViewer() { return WindowRegistry::instance().window<TextViewer>(windowname::textViewer); }

bool Form1::previewOn() const { return action(QStringLiteral("preview"))->isChecked(); }

void Form1::File1_Click()
{
    try {
        // 1. The current entry is selected, unless a slide show drives the list.
        if (!slideShowRunning(autoBtn) && file1->listIndex() >= 0)
            file1->setSelected(file1->listIndex(), true);

        // 2. Clear the preview area and the panels.
        stopMovingPicture();
        openpic->hide();
        text3->hide();
        dllpicbox->hide();
        for (int i = 3; i <= 6; ++i)
            StatusBar1->setText(i, QString());
        gobtn->setText(QStringLiteral("Go!"));
        gobtn->setToolTip(QStringLiteral("Play ANI"));
        gobtn->hide();
        Avi1->hide();
        Command1[0]->hide();
        extractbtn->hide();
        Command1[1]->hide();
        Label1->hide();
        Shape1->hide();
        autoBtn->resize(file1->width(), autoBtn->height());
        autoBtn->show();
        MakeIcon->hide();

        // 3. Nothing current: nothing to show.
        if (file1->fileName().isEmpty())
            return;

        // 4. The current file, its name kept as the file system spells it.
        if (!slideShowRunning(autoBtn)) {
            QString folder = file1->path();
            picname = folder.endsWith(u'/') ? folder + file1->fileName() : folder + u'/' + file1->fileName();
            // Only shown and classified, never opened: bytes that are not UTF-8 show as U+FFFD.
            // Shown in its own case; the endings are compared in lower case.
            picfname = displayName(file1->fileName());
        }

        // 5. Icon containers holding icons are browsed one icon at a time; animations have a
        // player of their own.
        if (isIconContainerName(picfname) && ExtractIconA(0, nativeName(picname), -1) >= 1) {
            showicons();
            return;
        }
        if (nameEnding(picfname) == u"avi") {
            showavi();
            return;
        }
        showScaledPicture();
    } catch (const AppError& e) {
        if (e.number() == err::InvalidPicture)
            StatusBar1->setText(3, notAPictureLabel(picfname));
        load_txtfile();
    }
}

void Form1::showScaledPicture()
{
    const ScreenMetrics screen = screenMetrics();
    const double p = screen.twipsPerPixel();
    PreviewArea area = previewArea();
    const int sidePx = std::max(1, int(area.s / p));
    Picture picture = loadPicture(picname, QSize(sidePx, sidePx), screen.pixelsPerInch);
    openpic->setPicture(picture);
    openpic->setFile(picname);

    const QSize him = picture.himetric();
    QSize extents = pictureExtents(area.s, him.width(), him.height());
    Label1->show();
    Shape1->show();
    TwipRect box = area.centred(area.m + extents.width(), area.m + extents.height());
    place(openpic, box);
    openpic->show();

    QSize px = picture.pixelSize(screen.pixelsPerInch);
    StatusBar1->setText(4, QString::number(px.width()));
    StatusBar1->setToolTip(4, QStringLiteral("Width of picture"));
    StatusBar1->setText(5, QString::number(px.height()));
    StatusBar1->setToolTip(5, QStringLiteral("Height of picture"));
    showselection(QStringLiteral("No items selected."));
    if (previewOn())
        updateGraphicViewer(picture);
    StatusBar1->setText(6, picfname);
    switch (picture.kind()) {
    case PictureKind::Bitmap: StatusBar1->setText(3, QStringLiteral("BitMap")); break;
    case PictureKind::Metafile: StatusBar1->setText(3, QStringLiteral("MetaFile")); break;
    case PictureKind::Icon: StatusBar1->setText(3, QStringLiteral("Icon")); break;
    }
    if (StatusBar1->text(3) == QStringLiteral("BitMap") && MakeIcon->isHidden()) {
        autoBtn->resize(autoBtn->width() / 2, autoBtn->height());
        MakeIcon->setGeometry(autoBtn->x() + autoBtn->width(), autoBtn->y(), autoBtn->width(), autoBtn->height());
        MakeIcon->show();
    }
    startMovingPicture();
}

void Form1::updateGraphicViewer(const Picture& picture)
{
    GraphicViewer* viewer = graphicViewer();
    // A picture with unpainted parts (a metafile) must not show the icons drawn before it.
    viewer->clearPicture();
    // The viewer shows the picture at its own size: the preview's reduced decode stands in
    // while the file decodes in full off this thread.
    viewer->setPicture(picture, picname, screenMetrics().pixelsPerInch);
    if (!(viewer->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        QSize outer = viewerSizeFollowingList(picture.himetric(), screenMetrics().pixelsPerInch);
        viewer->setOuterSize(QSize(pixels(outer.width()), pixels(outer.height())));
    }
    viewer->setWindowTitle(QStringLiteral("Graphic Viewer [") + picfname + u']');
    toolWindow()->bringToFront(viewer);
}

void Form1::mnuFilepreview_Click()
{
    if (file1->fileName().isEmpty())
        return;
    QAction* button = action(QStringLiteral("preview"));
    button->setChecked(!button->isChecked());
    previewpic();
}

void Form1::showIconGrid(GraphicViewer* viewer)
{
    const double p = screenMetrics().twipsPerPixel();
    const QByteArray path = nativeName(picname);
    const QString ending = picname.right(3).toUpper();
    int count = 0;
    if (ending == u"EXE" || ending == u"ICO" || ending == u"DLL" || ending == u"CUR") {
        const int n = int(ExtractIconA(0, path, -1));
        viewer->showNormal();
        QSize outer = iconGridViewerSize(n, p);
        viewer->setOuterSize(QSize(pixels(outer.width()), pixels(outer.height())));
        viewer->clearPicture(QSize(34 * 13, 34 * (n / 13 + 1)));
        // The file is read once for all its icons, not once for each.
        std::optional<IconFile> icons;
        try {
            icons.emplace(picname);
        } catch (const AppError&) {
            // Gone or unreadable since it was counted: the cells stay empty, as each icon's
            // extraction would have failed.
        }
        for (int i = 0; i < n && icons; ++i) {
            std::optional<Icon> icon = icons->icon(i);
            HICON h = icon ? registerIcon(std::move(*icon)) : 0;
            QSize cell = iconGridCell(i);
            DrawIconEx(viewer->surface(), cell.width(), cell.height(), h, 32, 32, 0, 0, DI_NORMAL);
            DestroyIcon(h);
        }
        count = n;
    } else if (ending == u"ANI") {
        if (!(viewer->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            viewer->setOuterSize(QSize(pixels(14 * 34 * p), pixels(14 * 34 * p)));
        viewer->clearPicture(QSize(34 * 13, 34 * 4));
        HICON h = ExtractIconA(0, path, 0);
        // As many steps as the icon has: a plain icon in a file named ".ani" draws at any
        // step, so the first failing step would never come.
        const int steps = iconStepCount(h);
        for (int k = 0; k < steps; ++k) {
            QSize cell = iconGridCell(k);
            if (cell.height() + 34 > viewer->surface().height())
                viewer->surface().resize(QSize(34 * 13, cell.height() + 34));
            if (!DrawIconEx(viewer->surface(), cell.width(), cell.height(), h, 32, 32, k, 0, DI_NORMAL))
                break;
            count = k + 1;
        }
        DestroyIcon(h);
    } else {
        viewer->clearPicture();
    }
    viewer->setFile(picname);
    viewer->refresh();
    // Joined, never through arg(): a file named "%2.ico" would take the count's place.
    viewer->setWindowTitle(QStringLiteral("Graphic Viewer [") + picfname + QStringLiteral("] {Icons/Frames = ") +
                           QString::number(count) + u'}');
}

void Form1::previewpic()
{
    try {
        // 1. Programs run instead of being previewed, when the user asked for that.
        if (isProgramName(picfname) && settingInt(QStringLiteral("runexecs"), 0, 0, 1) == 1) {
            const QString folder = file1->path();
            programStarter().start({folder + u'/' + file1->fileName().trimmed(), {}, folder});
            file1->refresh();
            return;
        }
        QAction* menu = action(QStringLiteral("mnuFilepreview"));
        if (previewOn()) {
            GraphicViewer* viewer = graphicViewer();
            if (dllpicbox->isVisible()) {
                showIconGrid(viewer);
            } else {
                // A reduced decode here tells a picture from a file that is not one at once;
                // the viewer decodes the full picture off this thread.
                const double ppi = screenMetrics().pixelsPerInch;
                Picture picture = loadPicture(picname, QSize(kQuickSide, kQuickSide), ppi);
                viewer->clearPicture();
                viewer->setPicture(picture, picname, ppi);
                if (!(viewer->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
                    QSize outer = viewerSizeForPicture(picture.himetric(), screenMetrics().twipsPerPixel());
                    viewer->setOuterSize(QSize(pixels(outer.width()), pixels(outer.height())));
                }
                viewer->setWindowTitle(QStringLiteral("Graphic Viewer [") + picfname + u']');
            }
            menu->setText(QStringLiteral("No &Preview"));
            toolWindow()->bringToFront(viewer);
            return;
        }
        if (auto* viewer = WindowRegistry::instance().existing(windowname::graphicViewer); viewer && viewer->isVisible()) {
            toolWindow()->hide();
            File1_Click();
        }
        menu->setText(QStringLiteral("&Preview"));
    } catch (const AppError& e) {
        QAction* menu = action(QStringLiteral("mnuFilepreview"));
        if (e.number() != err::InvalidPicture) {
            viewerErrorBox(e);
            return;
        }
        load_txtfile();
        if (previewOn()) {
            menu->setText(QStringLiteral("No &Preview"));
            toolWindow()->bringToFront(textViewer());
        } else {
            if (auto* tv = WindowRegistry::instance().existing(windowname::textViewer); tv && tv->isVisible())
                toolWindow()->hide();
            menu->setText(QStringLiteral("&Preview"));
        }
    }
}

}  // namespace fern
