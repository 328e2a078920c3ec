// SPDX-License-Identifier: GPL-3.0-or-later
// The resize step: every control placed by the rules in layoutrules.h for the window's state.

#include "form1.h"

#include "apperror.h"
#include "dialogseam.h"
#include "dirlistbox.h"
#include "drivelistbox.h"
#include "filelistbox.h"
#include "imagebox.h"
#include "screenmetrics.h"
#include "statuspanels.h"
#include "surfacebox.h"
#include "toolwindow.h"
#include "windowframe.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolBar>
#include <exception>

namespace fern {

QSize Form1::decoration() const
{
    // The frame and title bar around the window: known once the window manager framed it.
    const QMargins m = windowFrameMargins(this);
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void Form1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void Form1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window manager frames the window after it is first shown, which moves its client
    // area. The layout ran with no frame known: run it again so that the outer size is the
    // rule's and the tool window sits below the frame, not over it.
    // A maximised window moves only as it is maximised, and the move can come after the
    // resize: the tool window goes by the frame's final place.
    if (decoration() != laidOutWith_ || currentState() == WindowState::Maximized)
        Form_Resize();
}

PreviewArea Form1::previewArea() const
{
    PreviewAreaInput in;
    in.file1Left = twips(file1->x());
    in.file1Width = twips(file1->width());
    in.text1Top = twips(Text1->y());
    in.clientWidth = clientWidthTwips();
    in.clientHeight = clientHeightTwips();
    in.statusBarHeight = twips(StatusBar1->height());
    in.autoHeight = twips(autoBtn->height());
    in.state = currentState();
    in.pixelsPerInch = screenMetrics().pixelsPerInch;
    return fern::previewArea(in);
}

void Form1::Form_Resize()
{
    if (inResize_ || closing_)
        return;
    inResize_ = true;
    try {
        switch (currentState()) {
        case WindowState::Minimized: break;
        case WindowState::Normal: layoutNormal(); break;
        case WindowState::Maximized: layoutMaximized(); break;
        }
    } catch (const AppError& e) {
        errorBox(QStringLiteral("Resize Error"), e);
    } catch (const std::exception&) {
        errorBox(QStringLiteral("Resize Error"), AppError(err::InvalidProcedureCall));
    }
    inResize_ = false;
}

void Form1::layoutNormal()
{
    ScreenMetrics screen = screenMetrics();
    OuterSize outer = resizeWindowSize(screen);
    QSize deco = decoration();
    laidOutWith_ = deco;
    QSize inner(std::max(1, pixels(outer.width) - deco.width()), std::max(1, pixels(outer.height) - deco.height()));
    if (size() != inner)
        resize(inner);
    // The client area follows from the size just imposed, whether or not the window system
    // has delivered it yet.
    int menuHeight = menuBar()->isVisible() || !isVisible() ? menuBar()->sizeHint().height() : 0;
    centralWidget()->resize(inner.width(), std::max(0, inner.height() - menuHeight));

    applyColumns(false);
    placeToolWindow();

    Drive1->resize(Dir1->width(), Drive1->height());
    Toolbar1->move(Drive1->x() + Drive1->width() + 4, Drive1->y() / 2);
    placeMaskPair();
    File1_Click();
}

void Form1::placeToolWindow()
{
    // Touching the tool window creates it, hidden, on the first layout.
    auto* tool = WindowRegistry::instance().window<ToolWindow>(windowname::toolWindow);
    if (!tool || (tool->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const WindowState state = currentState();
    if (state == WindowState::Minimized)
        return;
    // Left, top and the outer size are the frame's, as the window manager drew it.
    const QRect frame = outerFrame(this);
    const OuterSize outer{twips(frame.width()), twips(frame.height())};
    const ScreenMetrics screen = screenMetrics();
    const TwipRect r = state == WindowState::Maximized
                           ? toolWindowLowerHalf(twips(frame.left()), outer, screen)
                           : toolWindowBelow(twips(frame.left()), twips(frame.top()), outer, screen);
    tool->placeFrame(QRect(pixels(r.left), pixels(r.top), std::max(1, pixels(r.width)), std::max(1, pixels(r.height))),
                     windowFrameMargins(this));
}

void Form1::layoutMaximized()
{
    laidOutWith_ = decoration();
    placeToolWindow();
    applyColumns(true);
    placeMaskPair();
    File1_Click();
    file1->setFocus();
}

void Form1::applyColumns(bool maximized)
{
    ColumnLayoutInput in;
    in.clientWidth = clientWidthTwips();
    in.clientHeight = clientHeightTwips();
    in.statusBarHeight = twips(StatusBar1->height());
    in.dir1Left = twips(Dir1->x());
    in.dir1Top = twips(Dir1->y());
    in.file1Top = twips(file1->y());
    in.text1Top = twips(Text1->y());
    in.text1Height = twips(Text1->height());
    in.autoHeight = twips(autoBtn->height());
    in.maximized = maximized;
    ColumnLayout l = columnLayout(in);
    place(Dir1, l.dir1);
    Text2->resize(pixels(l.text2Width), Text2->height());
    place(file1, l.file1);
    place(Text1, l.text1);
    place(autoBtn, l.autoButton);
    openpic->move(pixels(l.openpicLeft), openpic->y());
    Frame1->resize(pixels(l.frame1Width), Frame1->height());
    StatusBar1->setGeometry(0, centralWidget()->height() - StatusBar1->height(), centralWidget()->width(),
                            StatusBar1->height());
}

void Form1::placeMaskPair()
{
    MaskPlacement p = maskPlacement(twips(file1->x() + file1->width()), twips(outerFrame(this).width()),
                                    twips(Label1->width()), twips(Label1->height()), twips(Shape1->width()),
                                    twips(Shape1->height()), twips(Toolbar1->y()), twips(Toolbar1->height()));
    Label1->move(pixels(p.labelLeft), pixels(p.labelTop));
    Shape1->move(pixels(p.shapeLeft), pixels(p.shapeTop));
}

}  // namespace fern
