// SPDX-License-Identifier: GPL-3.0-or-later
// Smoke test of the windows under a real X server and window manager (scripts/x11-smoke.sh
// starts Xvfb and openbox for it). Offscreen, windows have no frames, so what this checks
// cannot go wrong there: the main window and the tool window are placed by their outer
// frames, which only a window manager draws. Frames are measured as the window manager states
// them (_NET_FRAME_EXTENTS), since Qt's own record of a frame can lag a state change. With FERN_SMOKE_SHOTS naming a folder, each
// checkpoint also saves a screenshot of the whole screen there (`import -window root`).

#include "x11test.h"
#include "fixtures.h"
#include "form1.h"
#include "layoutrules.h"
#include "mainwindowsession.h"
#include "screenmetrics.h"
#include "toolwindow.h"
#include "viewers.h"
#include "windowframe.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <cstdio>
#include <QScreen>
#include <QtTest>

using namespace fern;
using namespace fern::test;

class TestWindowPlacement : public QObject, protected MainWindowSession {
    Q_OBJECT

    ToolWindow* tool() const { return WindowRegistry::instance().existing<ToolWindow>(QStringLiteral("picformmdi")); }
    QRect screenRect() const { return QGuiApplication::primaryScreen()->geometry(); }
    static bool framed(const QWidget* w) { return !windowFrameMargins(w).isNull(); }

    void checkpoint(const char* name)
    {
        if (!screenshot(QString::fromLatin1(name)))
            return;
        qInfo("checkpoint %s: main %s, tool %s", name, qPrintable(describe(outerFrame(form))),
              qPrintable(describe(tool() ? outerFrame(tool()) : QRect())));
    }

    // Shows a picture with the actual-size view on, so that the tool window is up and framed.
    void startWithToolWindow()
    {
        // The real screen, not the fixed one of the offscreen tests.
        env.reset();
        env = std::make_unique<TestEnv>(screenMetrics());
        env->touch(QStringLiteral("a.bmp"), makeBmp(patternImage(40, 30), 24));
        env->touch(QStringLiteral("b.txt"), "Some text to show in the text viewer.");
        start();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTRY_VERIFY2(framed(form), "the window manager gives the main window no frame");
        click(QStringLiteral("a.bmp"));
        form->action(QStringLiteral("mnuFilepreview"))->trigger();
        QVERIFY(tool());
        QVERIFY(QTest::qWaitForWindowExposed(tool()));
        QTRY_VERIFY(framed(tool()));
    }

    bool apart() const
    {
        const QRect f = outerFrame(form), t = outerFrame(tool());
        return !f.intersects(t) && screenRect().contains(f) && screenRect().contains(t);
    }
    QByteArray placement() const
    {
        return QStringLiteral("main %1, tool %2, screen %3")
            .arg(describe(outerFrame(form)), describe(outerFrame(tool())), describe(screenRect()))
            .toLatin1();
    }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void toolWindowSitsBelowTheMainWindowsFrame()
    {
        startWithToolWindow();
        const ScreenMetrics screen = screenMetrics();
        const OuterSize outer = resizeWindowSize(screen);
        const double p = screen.twipsPerPixel();
        // The rule's size is the outer size, frame included, once the frame is known.
        QTRY_COMPARE(outerFrame(form).size(), QSize(qRound(outer.width / p), qRound(outer.height / p)));
        QTRY_VERIFY2(apart(), placement());
        // The tool window fills the screen below the main window, at its left and width.
        QTRY_COMPARE(outerFrame(tool()).top(), outerFrame(form).bottom() + 1);
        QCOMPARE(outerFrame(tool()).left(), outerFrame(form).left());
        QCOMPARE(outerFrame(tool()).width(), outerFrame(form).width());
        QCOMPARE(outerFrame(tool()).bottom(), screenRect().bottom());
        // The status bar and the buttons above it are not covered.
        QVERIFY(form->autoBtn->isVisible());
        const QPoint statusBottom = form->StatusBar1->mapToGlobal(QPoint(0, form->StatusBar1->height() - 1));
        QVERIFY(statusBottom.y() < outerFrame(tool()).top());
        checkpoint("normal");
    }

    void maximisedStaysOnScreen()
    {
        startWithToolWindow();
        form->showMaximized();
        QTRY_VERIFY(form->isMaximized() && outerFrame(form).width() > screenRect().width() * 3 / 4);
        // Maximised, the tool window takes the lower half of the screen, and no more.
        QTRY_VERIFY2(screenRect().contains(outerFrame(tool())), placement());
        QTRY_COMPARE(outerFrame(tool()).top(), screenRect().height() / 2);
        QCOMPARE(outerFrame(tool()).bottom(), screenRect().bottom());
        checkpoint("maximised");
    }

    // A picture larger than the screen: the tool window still ends on the screen, and the
    // viewer's title bar with its buttons stays where the user can reach it.
    void largePictureKeepsTheToolWindowOnScreen()
    {
        startWithToolWindow();
        env->touch(QStringLiteral("large.bmp"), makeBmp(patternImage(1600, 1200), 24));
        click(QStringLiteral("large.bmp"));
        auto* graphic = WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform"));
        QVERIFY(graphic && graphic->isVisible());
        QTest::qWait(300);
        qInfo("large: main %s, tool %s, viewer %s in %s, tool minimum %dx%d", qPrintable(describe(outerFrame(form))),
              qPrintable(describe(outerFrame(tool()))), qPrintable(describe(graphic->geometry())),
              qPrintable(describe(tool()->area()->viewport()->rect())), tool()->minimumSizeHint().width(),
              tool()->minimumSizeHint().height());
        QTRY_VERIFY2(screenRect().contains(outerFrame(tool())), placement());
        QTRY_VERIFY2(apart(), placement());
        // The viewer's title bar starts inside the tool window's area, on the screen; the
        // rest of a viewer wider than the area is scrolled to.
        const QRect area = tool()->area()->viewport()->rect();
        QVERIFY2(graphic->y() >= 0 && graphic->x() >= 0 && graphic->x() < area.width() && graphic->y() < area.height(),
                 qPrintable(describe(graphic->geometry()) + QStringLiteral(" in ") + describe(area)));
        const QPoint titleStart = graphic->mapToGlobal(QPoint(2, 2));
        QVERIFY2(screenRect().contains(titleStart), qPrintable(describe(QRect(titleStart, QSize(1, 1)))));
        checkpoint("large-picture");
    }

    void pictureAfterTextBringsTheGraphicViewerForward()
    {
        startWithToolWindow();
        click(QStringLiteral("b.txt"));
        auto* text = WindowRegistry::instance().existing<TextViewer>(QStringLiteral("txtform"));
        QVERIFY(text);
        auto inFront = [this]() -> QMdiSubWindow* {
            const auto order = tool()->area()->subWindowList(QMdiArea::StackingOrder);
            return order.isEmpty() ? nullptr : order.last();
        };
        QTRY_COMPARE(inFront(), text);
        checkpoint("text-in-front");
        click(QStringLiteral("a.bmp"));
        auto* graphic = WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform"));
        QTRY_COMPARE(inFront(), graphic);
        QCOMPARE(tool()->area()->activeSubWindow(), graphic);
        QVERIFY(graphic->isVisible());
        checkpoint("picture-in-front");
    }
};

FERN_X11_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
