// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs on a real X server under a window manager (scripts/x11-smoke.sh starts Xvfb and
// openbox for it): the about box is laid out for the frame it is given, and the Settings
// dialog's six tabs fit. Offscreen no window has a frame,
// so none of this can go wrong there. With FERN_SMOKE_SHOTS naming a folder, each checkpoint
// saves a screenshot of the whole screen there.

#include "x11test.h"
#include "aboutform.h"
#include "aboutlayout.h"
#include "dialoggeometry.h"
#include "dialogsession.h"
#include "filemaint.h"
#include "form2.h"
#include "screenmetrics.h"
#include "setdirfrm.h"
#include "windowframe.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <cstdio>

using namespace fern;
using namespace fern::test;

namespace {
bool framed(const QWidget* w) { return !windowFrameMargins(w).isNull(); }
// "Within a few pixels": what rounding twips to pixels and a frame's odd pixel may give.
constexpr int kSlack = 3;
}  // namespace

class TestDialogsOnScreen : public QObject, protected DialogSession {
    Q_OBJECT

    void checkpoint(const char* name)
    {
        screenshot(QString::fromLatin1(name));
    }
    void startOnTheRealScreen()
    {
        env.reset();
        env = std::make_unique<TestEnv>(screenMetrics());
        start();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }
    static bool near(int got, int want) { return std::abs(got - want) <= kSlack; }

private slots:
    void init() { beginDialogSession(); }
    void cleanup() { endDialogSession(); }

    // Half the screen, centred, then shortened by a fifth of the strip below the picture:
    // the outer frame, title bar included, as the window manager drew it.
    void aboutBoxTakesTheFrameItIsGiven()
    {
        startOnTheRealScreen();
        act("about")->trigger();
        auto* about = dialog<AboutForm>("AboutForm");
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QTRY_VERIFY(framed(about));
        const ScreenMetrics screen = screenMetrics();
        const QMargins frame = windowFrameMargins(about);
        const double p = screen.twipsPerPixel();
        const AboutLayout l = aboutLayout(screen, (frame.left() + frame.right()) * p, (frame.top() + frame.bottom()) * p);
        auto fits = [&] {
            const QRect outer = outerFrame(about);
            return near(outer.width(), twipsToPixels(l.window.width)) &&
                   near(outer.height(), twipsToPixels(l.shrunkOuterHeight)) &&
                   near(outer.left(), twipsToPixels(l.window.left)) && near(outer.top(), twipsToPixels(l.window.top));
        };
        QTRY_VERIFY2(fits(), qPrintable(describe(outerFrame(about)) + QStringLiteral(" for a frame of %1+%2 x %3+%4")
                                                                        .arg(frame.left())
                                                                        .arg(frame.right())
                                                                        .arg(frame.top())
                                                                        .arg(frame.bottom())));
        // The picture and OK inside the client area (a pixel's rounding aside), the contact
        // line starting in it and whole across.
        const QRect client = about->rect().adjusted(0, 0, 1, 1);
        for (QWidget* w : {static_cast<QWidget*>(about->Image1), static_cast<QWidget*>(about->Command1)})
            QVERIFY2(client.contains(w->geometry()), qPrintable(w->objectName() + u' ' + describe(w->geometry())));
        QVERIFY2(client.contains(about->Label1->geometry().topLeft()), qPrintable(describe(about->Label1->geometry())));
        const QFontMetrics fm(about->Label1->font());
        for (const QString& line : about->Label1->text().split(u'\n'))
            QVERIFY2(fm.horizontalAdvance(line) <= about->Label1->width(), qPrintable(line));
        checkpoint("about");
    }

    // The six tabs in one row without scroll arrows.
    void settingsDialogKeepsItsSizeAndShowsEveryTab()
    {
        startOnTheRealScreen();
        act("mnuOptionsSettings")->trigger();
        auto* settings = dialog<Form2>("Form2");
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTRY_VERIFY(framed(settings));
        QTabBar* bar = settings->SSTab1->tabBar();
        QCOMPARE(bar->count(), 6);
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)),
                     qPrintable(bar->tabText(i) + u' ' + describe(bar->tabRect(i)) + QStringLiteral(" in ") + describe(bar->rect())));
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
            QVERIFY2(!arrow->isVisible(), "the tab bar shows scroll arrows");
        const QRect outer = outerFrame(settings);
        qInfo("Settings: outer %s, frame %d+%d x %d+%d", qPrintable(describe(outer)), windowFrameMargins(settings).left(),
              windowFrameMargins(settings).right(), windowFrameMargins(settings).top(), windowFrameMargins(settings).bottom());
        // The design's outer size, title bar and borders included, within a few pixels.
        QTRY_VERIFY2(std::abs(outer.width() - twipsToPixels(4590)) <= 3 && std::abs(outer.height() - twipsToPixels(3045)) <= 3,
                     qPrintable(describe(outerFrame(settings))));
        // Every control of every tab whole inside its page, none lower than its caption.
        for (int i = 0; i < bar->count(); ++i) {
            settings->SSTab1->setCurrentIndex(i);
            QWidget* page = settings->SSTab1->widget(i);
            QTRY_VERIFY(page->isVisible());
            for (QWidget* w : page->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(page) || w->objectName().isEmpty())
                    continue;
                const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
                QVERIFY2(page->rect().contains(r), qPrintable(bar->tabText(i) + u' ' + w->objectName() + u' ' + describe(r) +
                                                               QStringLiteral(" in ") + describe(page->rect())));
                QVERIFY2(w->height() >= w->fontMetrics().height(),
                         qPrintable(w->objectName() + QStringLiteral(" %1 high").arg(w->height())));
            }
            checkpoint(qPrintable(QStringLiteral("settings-") + bar->tabText(i)));
        }
        // OK, Apply and Cancel inside the client area.
        for (QPushButton* b : settings->Command1)
            QVERIFY2(settings->rect().contains(b->geometry()), qPrintable(b->objectName() + u' ' + describe(b->geometry())));
        checkpoint("settings");
    }

    // The file dialog at its design's outer size, every control whole inside it.
    void fileMaintenanceKeepsItsSize()
    {
        startOnTheRealScreen();
        act("mnuToolsFReq(11)")->trigger();
        auto* maint = dialog<Filemaint>("Filemaint");
        QVERIFY(maint);
        QVERIFY(QTest::qWaitForWindowExposed(maint));
        QTRY_VERIFY(framed(maint));
        QTRY_VERIFY2(std::abs(outerFrame(maint).width() - twipsToPixels(3975)) <= 3 &&
                         std::abs(outerFrame(maint).height() - twipsToPixels(3300)) <= 3,
                     qPrintable(describe(outerFrame(maint))));
        for (QWidget* w : maint->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(maint) || w->objectName().isEmpty())
                continue;
            const QRect r(w->mapTo(maint, QPoint(0, 0)), w->size());
            QVERIFY2(maint->rect().contains(r), qPrintable(w->objectName() + u' ' + describe(r)));
            QVERIFY2(w->height() >= w->fontMetrics().height(), qPrintable(w->objectName() + QStringLiteral(" %1 high").arg(w->height())));
        }
        checkpoint("file-maintenance");
    }

    // The extract-to folder chooser, opened from Settings, likewise.
    void folderChooserKeepsItsSize()
    {
        startOnTheRealScreen();
        act("mnuOptionsSettings")->trigger();
        auto* settings = dialog<Form2>("Form2");
        QVERIFY(settings);
        settings->SSTab1->setCurrentIndex(4);
        settings->dirlist->click();
        auto* chooser = dialog<setdirfrm>("setdirfrm");
        QVERIFY(chooser);
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QTRY_VERIFY(framed(chooser));
        QTRY_VERIFY2(std::abs(outerFrame(chooser).width() - twipsToPixels(3630)) <= 3 &&
                         std::abs(outerFrame(chooser).height() - twipsToPixels(3990)) <= 3,
                     qPrintable(describe(outerFrame(chooser))));
        for (QWidget* w : chooser->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(chooser) || w->parentWidget() != chooser)
                continue;
            const QRect r(w->mapTo(chooser, QPoint(0, 0)), w->size());
            QVERIFY2(chooser->rect().contains(r), qPrintable(w->objectName() + u' ' + describe(r)));
        }
        checkpoint("folder-chooser");
    }
};

FERN_X11_TEST_MAIN(TestDialogsOnScreen)
#include "tst_dialogsonscreen.moc"
