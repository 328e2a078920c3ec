// SPDX-License-Identifier: GPL-3.0-or-later
// The editor under a real X server and window manager (scripts/x11-smoke.sh starts Xvfb and
// openbox for it), at whatever scale factor the environment sets (QT_SCALE_FACTOR). What
// this checks cannot go wrong offscreen: the outer frame that only a window manager draws,
// and pictures taken from the screen at a device pixel ratio other than 1. With
// FERN_SMOKE_SHOTS naming a folder, each checkpoint also saves a screenshot of the whole
// screen there (`import -window root`).

#include "x11test.h"
#include "../explorer/mainwindowsession.h"
#include "editform.h"
#include "editorlayout.h"
#include "editorwindows.h"
#include "fixtures.h"
#include "picturearea.h"
#include "screenmetrics.h"
#include "surfacebox.h"
#include "windowframe.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QProcess>
#include <QToolBar>
#include <QtTest>
#include <cmath>
#include <cstdio>

using namespace fern;
using namespace fern::test;

namespace {
constexpr QRgb kMagenta = 0xFF00FF;
constexpr QRgb kBlue = 0x000080;

// Every pixel its own colour, so that a shift or a wrong scale shows anywhere.
QImage distinctIcon()
{
    QImage img(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            img.setPixel(x, y, qRgb(x * 8, y * 8, (x + y) % 2 ? 200 : 40));
    return img;
}

}  // namespace

class TestEditorX11 : public QObject, protected MainWindowSession {
    Q_OBJECT

    editor::EditForm* editorWindow() const
    {
        return WindowRegistry::instance().existing<editor::EditForm>(QStringLiteral("editform"));
    }
    static bool framed(const QWidget* w) { return !windowFrameMargins(w).isNull(); }

    void checkpoint(const char* name)
    {
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        if (!screenshot(QStringLiteral("editor-%1-x%2").arg(QString::fromLatin1(name), scale)))
            return;
        if (editor::EditForm* ed = editorWindow())
            qInfo("checkpoint %s: editor %s", name, qPrintable(describe(outerFrame(ed))));
    }

    // The editor alone, shown and framed.
    editor::EditForm* openEditor()
    {
        auto* ed = WindowRegistry::instance().window<editor::EditForm>(QStringLiteral("editform"));
        ed->show();
        if (!QTest::qWaitForWindowExposed(ed))
            return nullptr;
        return ed;
    }

    // Real button presses on the canvas, through the window system.
    static QPoint cellPos(const editor::EditForm* ed, int i, int j)
    {
        return ed->editpic->contentsRect().topLeft() + QPoint(i * 8 + 6, j * 8 + 6);
    }

private slots:
    void initTestCase() { registerEditorWindows(); }
    void init()
    {
        beginSession();
        // The real screen, not the fixed one of the offscreen tests.
        env.reset();
        env = std::make_unique<TestEnv>(screenMetrics());
    }
    void cleanup()
    {
        if (editor::EditForm* ed = editorWindow())
            ed->setModified(QStringLiteral("Not modified"));
        WindowRegistry::instance().unload(QStringLiteral("editform"));
        // Closing the editor brings the main window back, loading it if need be.
        WindowRegistry::instance().unload(QStringLiteral("Form1"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        endSession();
    }

    // The design's size is the outer window's, frame included: the client area under the
    // window manager's title bar is that much smaller, and no strip is left under the labels.
    void outerSizeIsTheDesignSize()
    {
        editor::EditForm* ed = openEditor();
        QVERIFY(ed);
        QTRY_VERIFY2(framed(ed), "the window manager gives the editor no frame");
        const double p = screenMetrics().twipsPerPixel();
        const QSizeF design =
            editor::editorWindowSize(QSizeF(ed->editpic->width() * p, ed->editpic->height() * p),
                                     QSizeF(ed->Magnifypic->width() * p, ed->Magnifypic->height() * p),
                                     ed->editbar->height() * p);
        const QSize expected(int(std::lround(design.width() / p)), int(std::lround(design.height() / p)));
        QTRY_COMPARE(outerFrame(ed).size(), expected);
        // As Qt itself measures the frame, in its own pixels at any scale factor.
        QTRY_COMPARE(ed->frameGeometry().size(), expected);
        // The controls still fit in what the frame leaves.
        QWidget* client = ed->centralWidget();
        const QList<QWidget*> controls = {ed->editpic, ed->infoline, ed->Label4, ed->Toolbar, ed->Text4, ed->colscroll};
        for (QWidget* w : controls)
            QVERIFY2(client->rect().contains(w->geometry()), qPrintable(w->objectName()));
        const QList<QWidget*> boxes = {ed->editpic, ed->Magnifypic, ed->thumb1, ed->undopic, ed->clipbuffer,
                                       ed->Text1, ed->Toolbar, ed->curlcol, ed->colscroll, ed->Text5,
                                       ed->Text4, ed->infoline, ed->Label4};
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes[i]->geometry().intersects(boxes[j]->geometry()),
                         qPrintable(boxes[i]->objectName() + " overlaps " + boxes[j]->objectName()));
        // The zoom label reaches into the magnifier's frame by design, not into the tool bar.
        QVERIFY(!ed->Label5->geometry().intersects(ed->Toolbar->geometry()));
        checkpoint("fresh");
    }

    // A Shift drag with real button presses: the outline reaches the image in the pen colour.
    void shiftBoxWithRealPresses()
    {
        editor::EditForm* ed = openEditor();
        QVERIFY(ed);
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed));
        QWidget* canvas = ed->editpic;
        QTest::mouseMove(canvas, cellPos(ed, 4, 5));
        QTest::mouseMove(canvas, cellPos(ed, 4, 6));
        QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, cellPos(ed, 4, 5));
        QTest::mouseMove(canvas, cellPos(ed, 9, 8));
        QTest::mouseMove(canvas, cellPos(ed, 14, 12));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, cellPos(ed, 14, 12));
        QTRY_COMPARE(ed->infoline->text(), QStringLiteral("Modified"));
        const QImage image = ed->model.image.image();
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const bool edge = (i == 4 || i == 14 || j == 5 || j == 12) && i >= 4 && i <= 14 && j >= 5 && j <= 12;
                QCOMPARE(image.pixel(i, j) & 0xFFFFFF, edge ? kBlue : kMagenta);
            }
        QTest::mouseMove(canvas, cellPos(ed, 20, 20));
        QTest::mouseMove(canvas, cellPos(ed, 21, 20));
        checkpoint("shift-box");
    }

    // The icon of an executable, previewed in the main window, becomes the editor's image
    // pixel for pixel, at any scale factor.
    void iconFromTheMainWindowWhole()
    {
        const QImage icon = distinctIcon();
        env->touch(QStringLiteral("prog.exe"), makePe({{icoImage(icon, 24)}}, false));
        start();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        click(QStringLiteral("prog.exe"));
        QVERIFY(form->dllpicbox->isVisible());
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F4);
        QTRY_VERIFY(editorWindow() && editorWindow()->isVisible());
        editor::EditForm* ed = editorWindow();
        qInfo("icon box %dx%d, device pixel ratio %g", form->dllpicbox->contentsRect().width(),
              form->dllpicbox->contentsRect().height(), form->dllpicbox->devicePixelRatioF());
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                wrong += (ed->model.image.image().pixel(x, y) & 0xFFFFFF) != (icon.pixel(x, y) & 0xFFFFFF);
        QCOMPARE(wrong, 0);
        // The canvas shows it whole: the last cell holds the icon's last pixel.
        QCOMPARE(ed->model.canvas.image().pixel(31 * 8 + 4, 31 * 8 + 4) & 0xFFFFFF, icon.pixel(31, 31) & 0xFFFFFF);
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        checkpoint("icon");
    }
};

FERN_X11_TEST_MAIN(TestEditorX11)
#include "tst_editorx11.moc"
