// SPDX-License-Identifier: GPL-3.0-or-later
// Playing and stepping an animated cursor's frames in the icon box ("Go!"). The caption of
// `gobtn` is the state: "Go!" idle, "Stop" while playing, a frame number while stepping.
// Frame numbers are the ones the user sees in `pwidth`, counted from 1.

#include "form1.h"

#include "eventwait.h"
#include "iconhandles.h"
#include "nativenames.h"
#include "statuspanels.h"
#include "surfacebox.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>

namespace fern {

namespace {
constexpr int kFrameMs = 100;
}

// Draws frame (from 1) of the current file's cursor over the whole icon box; false when the
// cursor has no such frame. With maskFirst the mask goes down first, as playback draws.
bool Form1::drawAniFrame(int frame, bool maskFirst)
{
    HICON h = ExtractIconA(0, nativeName(picname), 0);
    const QSize inner = dllpicbox->innerSize();
    bool drawn = false;
    if (h && frame >= 1) {
        if (maskFirst)
            DrawIconEx(dllpicbox->surface(), 0, 0, h, inner.width(), inner.height(), frame - 1, 0, DI_MASK);
        drawn = DrawIconEx(dllpicbox->surface(), 0, 0, h, inner.width(), inner.height(), frame - 1, 0, DI_NORMAL);
    }
    if (h)
        DestroyIcon(h);
    return drawn;
}

void Form1::gobtn_Click()
{
    if (moving_) {  // an animated picture, not a cursor, is on view
        movingGobtn_Click();
        return;
    }
    const QString caption = gobtn->text();
    auto step = [this](bool draw) {
        StatusBar1->setText(4, QStringLiteral("1"));
        const int f = gobtn->text().toInt() + 1;
        StatusBar1->setText(4, QString::number(f));
        gobtn->setText(QString::number(f));
        gobtn->setToolTip(QStringLiteral("Next frame"));
        StatusBar1->setToolTip(4, QStringLiteral("Frame number"));
        if (!draw)
            return;
        dllpicbox->surface().clear();
        if (!drawAniFrame(f, false)) {
            drawAniFrame(1, false);
            StatusBar1->setText(4, QStringLiteral("1"));
            gobtn->setText(QStringLiteral("Go!"));
            gobtn->setToolTip(QStringLiteral("Play ANI"));
        }
        dllpicbox->refresh();
    };

    if (caption == u"Stop") {
        // Reached from the playing loop below, which sees the new caption and ends.
        gobtn->setText(QStringLiteral("1"));
        gobtn->setToolTip(QStringLiteral("Next Frame"));
        step(false);
        return;
    }
    if (caption != u"Go!") {
        step(true);
        return;
    }

    QPointer<Form1> self(this);
    LoopHold hold(this);  // closing this window meanwhile deletes it only after the loop
    gobtn->setText(QStringLiteral("Stop"));
    gobtn->setToolTip(QStringLiteral("Stop ANI"));
    int f = StatusBar1->text(4).toInt();
    const QString playing = picname;
    while (self && gobtn->text() == u"Stop") {
        ++f;
        StatusBar1->setText(4, QString::number(f));
        StatusBar1->setToolTip(4, QStringLiteral("Frame number"));
        processPendingEvents();
        if (!self)
            return;
        waitQuietly(kFrameMs, [&] { return !self || !isVisible(); });
        // Stopped, another file picked or the window closed meanwhile: the pass ends here
        // rather than draw an old frame over what is shown now.
        if (!self || !isVisible() || gobtn->text() != u"Stop" || picname != playing)
            break;
        if (!drawAniFrame(f, true)) {
            dllpicbox->clearDrawing(Shape1->palette().color(QPalette::Window).rgb() & 0xFFFFFF);
            gobtn->setText(QStringLiteral("1"));
            gobtn->setToolTip(QStringLiteral("Next frame"));
            StatusBar1->setText(4, QStringLiteral("1"));
            f = 1;
            drawAniFrame(1, false);
        }
        dllpicbox->refresh();
    }
    if (self && gobtn->text() == u"Stop") {
        // The window closed mid-play: leave the button idle.
        gobtn->setText(QStringLiteral("Go!"));
        gobtn->setToolTip(QStringLiteral("Play ANI"));
    }
}

}  // namespace fern
