// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show: "Auto", Options "&Auto" and "Slide Sho&w". The show draws nothing itself:
// it names each file, lets the file list's click handling preview it and waits. The caption
// of `auto` is its state ("Play" while it runs), which the previewers read.

#include "form1.h"

#include "apperror.h"
#include "dialogseam.h"
#include "eventwait.h"
#include "filelistbox.h"
#include "imagebox.h"
#include "nativenames.h"
#include "picture.h"
#include "richtextbox.h"
#include "screenmetrics.h"
#include "showrules.h"
#include "statuspanels.h"
#include "surfacebox.h"
#include "toolwindow.h"
#include "viewers.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace fern {

namespace {
constexpr int kStepMs = 900;
}

void Form1::restoreAuto()
{
    if (!autoBtn->isHidden())
        return;
    gobtn->hide();
    Command1[0]->hide();
    Command1[1]->hide();
    extractbtn->hide();
    dllpicbox->hide();
    Avi1->hide();
    autoBtn->show();
}

void Form1::mnuFileauto_Click()
{
    restoreAuto();
    autoBtn->setFocus();
    Auto_Click();
}

void Form1::mnuOptionsSShow_Click()
{
    QPointer<Form1> self(this);
    restoreAuto();
    if (!file1->fileName().isEmpty()) {
        action(QStringLiteral("preview"))->setChecked(true);
        previewpic();
    }
    toolWindow()->showMaximized();
    graphicViewer()->showMaximized();
    textViewer()->showMaximized();
    // Made or maximised last, the text viewer would be the child in front; the show is of
    // pictures first.
    toolWindow()->bringToFront(graphicViewer());
    msgbox(QStringLiteral("Click on the picture or text to stop.Ok to start."), MsgButtons::Ok, MsgIcon::None,
           QStringLiteral("Slide Show"));
    if (!self)
        return;
    autoBtn->setFocus();
    Auto_Click();
    if (self && isVisible())
        activateWindow();
}

void Form1::Auto_Click()
{
    if (file1->fileName().isEmpty())
        return;
    // A second press while a show runs leaves that show alone; nesting a second loop inside
    // the first would show the files twice.
    if (autoBtn->text() != QStringLiteral("Auto"))
        return;
    QPointer<Form1> self(this);
    LoopHold hold(this);  // closing this window meanwhile deletes it only after the show
    const QString folder = file1->path();

    autoBtn->setText(QStringLiteral("Play"));
    setCursor(Qt::BusyCursor);

    std::vector<int> selected;
    for (int row = 0; row < file1->listCount(); ++row)
        if (file1->isSelected(row))
            selected.push_back(row);
    const std::vector<int> show = slideShowList(file1->listCount(), selected);
    try {
        if (selected.size() < 2) {
            // The whole folder: all selected, then previewed once (the preview does not
            // depend on the selection, so one pass shows what one per file would).
            for (int row = 0; row < file1->listCount(); ++row)
                file1->setSelected(row, true);
            File1_Click();
        }
        auto goesOn = [&] {
            return self && isVisible() && focusWidget() == autoBtn && autoBtn->text() == QStringLiteral("Play") &&
                   file1->path() == folder;
        };
        for (size_t i = 0; i < show.size() && goesOn(); ++i) {
            const int row = show[i];
            if (row >= file1->listCount())
                break;  // the list was read again and is shorter now
            const QString name = file1->entry(row);
            picname = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
            picfname = displayName(name);
            file1->setSelected(row, false);
            File1_Click();
            if (isPictureName(picfname) && openpic->isHidden() && dllpicbox->isHidden() && Avi1->isHidden()) {
                showBadPicture();
                break;
            }
            processPendingEvents();
            if (!self)
                return;
            waitQuietly(kStepMs, [&] { return !self || !isVisible(); });
            if (!self)
                return;
        }
    } catch (const AppError&) {
        // Any other failure ends the show at once, without a message.
    } catch (const std::exception&) {
    }
    if (self)
        endShow();
}

void Form1::endShow()
{
    autoBtn->setText(QStringLiteral("Auto"));
    autoBtn->unsetCursor();
    unsetCursor();
    file1->setFocus();
}

void Form1::showBadPicture()
{
    autoBtn->setText(QStringLiteral("Auto"));
    const int side = 32;
    const QImage mark = style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(side, side).toImage();
    const double ppi = screenMetrics().pixelsPerInch;
    openpic->setPicture(Picture::fromBitmap(mark.convertToFormat(QImage::Format_ARGB32),
                                            QSize(pixelsToHimetric(side, ppi), pixelsToHimetric(side, ppi))));
    openpic->setFile(QString());  // the mark is no picture of the file
    text3->hide();
    const PreviewArea area = previewArea();
    place(openpic, area.centred(twips(side) + area.m, twips(side) + area.m));
    openpic->show();
    StatusBar1->setText(6, picfname);
    StatusBar1->setText(4, QStringLiteral("***"));
    StatusBar1->setText(5, QStringLiteral("***"));
    StatusBar1->setText(3, QStringLiteral("*BAD*"));
    msgbox(QStringLiteral("Bad Picture File!"), MsgButtons::Ok, MsgIcon::None, QStringLiteral("Bad Picture"));
}

}  // namespace fern
