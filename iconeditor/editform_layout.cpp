// SPDX-License-Identifier: GPL-3.0-or-later
// The resize step: every control placed by the layout rule, in twips.

#include "editform.h"

#include "editorlayout.h"
#include "picturearea.h"
#include "windowframe.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <cmath>

namespace fern::editor {

void EditForm::Form_Resize()
{
    if (windowState() & Qt::WindowMinimized)
        return;
    auto tw = [this](QSize s) { return QSizeF(twips(s.width()), twips(s.height())); };
    const int rowHeight = fontMetrics().height() + 4;
    const int scrollHeight = colscroll->sizeHint().height();

    EditorLayoutInput in;
    in.client = tw(centralWidget()->size());
    in.editbar = QRectF(0, 0, twips(editbar->sizeHint().width()), twips(editbar->sizeHint().height()));
    in.canvas = tw(editpic->size());
    in.magnifier = tw(Magnifypic->size());
    in.box = tw(thumb1->size());
    in.boxLabelHeight = twips(rowHeight - 2);
    in.shape1 = tw(Shape1->size());
    in.maskbtn = tw(maskbtn->size());
    in.command1 = tw(Command1->size());
    in.ntoolbar = tw(NToolbar->sizeHint());
    in.toolbar = tw(Toolbar->sizeHint());
    in.label5Height = twips(rowHeight - 2);
    in.swatch = QSizeF(twips(scrollHeight), twips(scrollHeight));
    in.scrollHeight = twips(scrollHeight);
    in.text5Height = twips(rowHeight + 2);
    in.bottomLabelHeight = twips(rowHeight);

    const QMap<QString, QRectF> rects = editorLayout(in);
    editbar->setGeometry(0, 0, editbar->sizeHint().width(), editbar->sizeHint().height());
    for (auto it = rects.begin(); it != rects.end(); ++it) {
        QWidget* w = centralWidget()->findChild<QWidget*>(it.key());
        if (!w)
            continue;
        const QRectF& r = it.value();
        const QRect px(pixels(r.left()), pixels(r.top()), std::max(1, pixels(r.width())), std::max(1, pixels(r.height())));
        if (auto* area = qobject_cast<PictureArea*>(w))
            area->move(px.topLeft());  // picture areas keep their fixed size
        else
            w->setGeometry(px);
    }
}

void EditForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (loaded_)
        Form_Resize();
}

void EditForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The window manager frames the window after it is first shown, which moves its client
    // area: the outer size is the design's again once the frame is known.
    if (loaded_ && windowFrameMargins(this) != sizedWith_)
        applyDesignSize();
}

void EditForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (loaded_ && windowFrameMargins(this) != sizedWith_)
        applyDesignSize();
}

void EditForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Restoring the window lays it out again.
    if (event->type() == QEvent::WindowStateChange && loaded_)
        Form_Resize();
}

}  // namespace fern::editor
