// SPDX-License-Identifier: GPL-3.0-or-later
// The graphic viewer as a user drives it: the wheel and the keys scroll and zoom a picture
// larger than the viewer, the picture's point under the pointer stays under it, enlarged
// pixels stay sharp and shrunk ones are smoothed, and the caption names the zoom. The
// right-click pop-ups of the viewer and of the main window's preview copy the picture and
// open its file with the desktop's application.

#include "apperror.h"
#include "fixtures.h"
#include "formatfixtures.h"
#include "mainwindowsession.h"
#include "nativenames.h"
#include "picture.h"
#include "picturecanvas.h"
#include "imagebox.h"
#include "programsearch.h"
#include "toolwindow.h"
#include "viewers.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {
constexpr int kBlock = 10;

// Blocks of kBlock pixels, each of its own colour, so that a pixel on screen tells which
// part of the picture it shows.
QImage blocks(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int bx = x / kBlock, by = y / kBlock;
            img.setPixel(x, y, qRgb(bx * 37 % 256, by * 53 % 256, (bx * 7 + by * 13) % 256));
        }
    return img;
}

// One-pixel black and white squares: any smoothing shows as grey.
QImage checkerboard(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return img;
}

// A picture with see-through parts: alpha runs across it.
QImage translucent()
{
    QImage img(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgba(200, x * 6, y * 8, x * 255 / 39));
    return img;
}

class ThrowingStarter : public ProgramStarter {
public:
    ThrowingStarter() { setProgramStarter(this); }
    ~ThrowingStarter() override { setProgramStarter(nullptr); }
    void start(const ProgramCall& call) override
    {
        throw AppError(err::FileNotFound, call.program + QStringLiteral(": no such program on PATH"));
    }
};
}  // namespace

class TestViewerZoom : public QObject, protected MainWindowSession {
    Q_OBJECT

    GraphicViewer* viewer() const { return WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform")); }
    PictureCanvas* canvas() const { return viewer()->canvas(); }
    QWidget* port() const { return canvas()->viewport(); }
    QImage shown() const { return port()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Shows name in the viewer, made smaller than the picture.
    void view(const QString& name, QSize outer = QSize(420, 330))
    {
        form->action(QStringLiteral("preview"))->setChecked(true);
        click(name);
        QVERIFY(viewer() && viewer()->isVisible());
        QTRY_VERIFY(!viewer()->decoding());
        viewer()->setOuterSize(outer);
        // The scroll bars come and go on the next turn of the event loop.
        QTRY_COMPARE(canvas()->view().viewportSize(), port()->size());
        QCoreApplication::processEvents();
    }
    // True when the canvas took the wheel; one it leaves goes on to the windows holding it.
    bool wheel(QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, port()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(port(), &event);
        return event.isAccepted();
    }
    // Right-clicks target at pos and chooses the pop-up's entry named entry; gives the
    // names of all the pop-up's entries.
    QStringList rightClick(QWidget* target, QPoint pos, const QString& entry)
    {
        QStringList names;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    names << a->objectName();
            if (QAction* a = menu->findChild<QAction*>(entry); a && a->isEnabled()) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        poll.start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
        return names;
    }

private slots:
    void init()
    {
        beginSession();
        QApplication::clipboard()->clear();
    }
    void cleanup() { endSession(); }

    void wheelZoomKeepsThePictureUnderThePointer_data()
    {
        QTest::addColumn<int>("notches");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("caption");
        // Pointers on a block's middle: what a pixel there shows survives the zoom's rounding.
        QTest::newRow("one notch in") << 1 << QPoint(105, 95) << 1.5 << "Graphic Viewer [blocks.png] (150%)";
        QTest::newRow("two notches in") << 2 << QPoint(245, 175) << 2.0 << "Graphic Viewer [blocks.png] (200%)";
        QTest::newRow("one notch out") << -1 << QPoint(155, 125) << 2.0 / 3 << "Graphic Viewer [blocks.png] (67%)";
    }
    void wheelZoomKeepsThePictureUnderThePointer()
    {
        QFETCH(int, notches);
        QFETCH(QPoint, pointer);
        QFETCH(double, zoom);
        QFETCH(QString, caption);
        env->touch(QStringLiteral("blocks.png"), encodeWithQt(blocks(1200, 900), "png"));
        start();
        view(QStringLiteral("blocks.png"));
        QVERIFY(canvas()->horizontalScrollBar()->maximum() > 0);
        QVERIFY(canvas()->verticalScrollBar()->maximum() > 0);
        // Dragging the scroll bars moves the picture.
        canvas()->horizontalScrollBar()->setValue(300);
        canvas()->verticalScrollBar()->setValue(200);
        QCOMPARE(canvas()->view().offset(), QPoint(300, 200));
        const QPointF under = canvas()->view().toContent(pointer);
        const QRgb before = shown().pixel(pointer);
        QCOMPARE(before, blocks(1200, 900).pixel(under.toPoint()));

        wheel(pointer, QPoint(0, 120 * notches), Qt::ControlModifier);
        QCOMPARE(canvas()->view().zoom(), zoom);
        const QPointF moved = canvas()->view().toWindow(under) - QPointF(pointer);
        QVERIFY2(std::abs(moved.x()) <= 0.5 && std::abs(moved.y()) <= 0.5,
                 qPrintable(QStringLiteral("moved by %1, %2").arg(moved.x()).arg(moved.y())));
        QCOMPARE(shown().pixel(pointer), before);
        QCOMPARE(viewer()->windowTitle(), caption);
        // The scroll bars follow the zoom.
        QCOMPARE(canvas()->horizontalScrollBar()->value(), canvas()->view().offset().x());
        QCOMPARE(canvas()->verticalScrollBar()->value(), canvas()->view().offset().y());
        QCOMPARE(canvas()->horizontalScrollBar()->maximum(), canvas()->view().maxOffset().x());
    }

    void keysAndWheelScrollAndZoom()
    {
        env->touch(QStringLiteral("blocks.png"), encodeWithQt(blocks(1200, 900), "png"));
        start();
        view(QStringLiteral("blocks.png"));
        PictureCanvas* c = canvas();
        // The viewer in front has the keyboard.
        QCOMPARE(viewer()->focusWidget(), c);
        auto offset = [&] { return c->view().offset(); };

        QTest::keyClick(c, Qt::Key_Right);
        QTest::keyClick(c, Qt::Key_Down);
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(offset(), QPoint(20, 40));
        QTest::keyClick(c, Qt::Key_End);
        QCOMPARE(offset(), QPoint(1200, 900) - QPoint(port()->width(), port()->height()));
        QTest::keyClick(c, Qt::Key_Home);
        QCOMPARE(offset(), QPoint(0, 0));
        // The plain wheel scrolls three steps a notch; Shift turns it sideways.
        wheel(QPointF(50, 50), QPoint(0, -120), Qt::NoModifier);
        QCOMPARE(offset(), QPoint(0, 60));
        wheel(QPointF(50, 50), QPoint(0, -120), Qt::ShiftModifier);
        QCOMPARE(offset(), QPoint(60, 60));

        // The zoom keys zoom about the window's middle.
        const QPointF middle = c->view().centre();
        const QPointF atMiddle = c->view().toContent(middle);
        QTest::keyClick(c, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(c->view().zoom(), 1.5);
        QVERIFY((c->view().toWindow(atMiddle) - middle).manhattanLength() <= 1.0);
        QTest::keyClick(c, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(c->view().zoom(), 2.0);
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("Graphic Viewer [blocks.png] (200%)"));
        QTest::keyClick(c, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(c->view().zoom(), 1.5);
        QTest::keyClick(c, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(c->view().zoom(), 1.0);
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("Graphic Viewer [blocks.png]"));

        // Fit to window: all of the picture, no scrolling, the zoom in the caption.
        QTest::keyClick(c, Qt::Key_F);
        QTRY_COMPARE(c->view().viewportSize(), port()->size());
        QVERIFY(c->view().fitting());
        const QSize fitted = c->view().scaledSize();
        QVERIFY(fitted.width() <= port()->width() && fitted.height() <= port()->height());
        QVERIFY(fitted.width() == port()->width() || fitted.height() == port()->height());
        QCOMPARE(c->view().maxOffset(), QPoint(0, 0));
        QCOMPARE(viewer()->windowTitle(), "Graphic Viewer [blocks.png]" + ZoomView::captionSuffix(c->view().zoom()));
        QVERIFY(viewer()->windowTitle().endsWith(QStringLiteral("%)")));
        // 0 without Ctrl is no command.
        QTest::keyClick(c, Qt::Key_0);
        QVERIFY(c->view().fitting());
    }

    // At its own size the viewer is larger than its picture: the wheel over it is left to the
    // tool window, which scrolls the viewer, as it did before the viewer could scroll. So is a
    // wheel past the picture's end; Ctrl+wheel is always the viewer's.
    void wheelWithNothingToScrollIsLeftToTheToolWindow()
    {
        env->touch(QStringLiteral("blocks.png"), encodeWithQt(blocks(600, 500), "png"));
        start();
        form->action(QStringLiteral("preview"))->setChecked(true);
        click(QStringLiteral("blocks.png"));
        QCOMPARE(canvas()->view().maxOffset(), QPoint(0, 0));
        QVERIFY(!wheel(QPointF(50, 50), QPoint(0, -120), Qt::NoModifier));
        QCOMPARE(canvas()->view().offset(), QPoint(0, 0));
        QVERIFY(wheel(QPointF(50, 50), QPoint(0, 240), Qt::ControlModifier));
        QCOMPARE(canvas()->view().zoom(), 2.0);
        QTRY_COMPARE(canvas()->view().viewportSize(), port()->size());
        QVERIFY(canvas()->view().maxOffset().y() > 100);
        const QPoint start = canvas()->view().offset();
        QVERIFY(wheel(QPointF(50, 50), QPoint(0, -120), Qt::NoModifier));
        QCOMPARE(canvas()->view().offset(), start + QPoint(0, 60));
        QVERIFY(wheel(QPointF(50, 50), QPoint(0, 120 * 20), Qt::NoModifier));  // back to the top
        QCOMPARE(canvas()->view().offset().y(), 0);
        QVERIFY(!wheel(QPointF(50, 50), QPoint(0, 120), Qt::NoModifier));
    }

    void enlargedPixelsStaySharpShrunkOnesAreSmoothed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<double>("zoom");
        QTest::newRow("enlarged to 200%") << int(Qt::Key_Equal) << 2 << 2.0;
        QTest::newRow("enlarged to 400%") << int(Qt::Key_Equal) << 4 << 4.0;
        QTest::newRow("shrunk to 50%") << int(Qt::Key_Minus) << 2 << 0.5;
        QTest::newRow("shrunk to 25%") << int(Qt::Key_Minus) << 4 << 0.25;
    }
    void enlargedPixelsStaySharpShrunkOnesAreSmoothed()
    {
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(double, zoom);
        env->touch(QStringLiteral("checks.png"), encodeWithQt(checkerboard(200), "png"));
        start();
        view(QStringLiteral("checks.png"), QSize(700, 600));
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(canvas(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(canvas()->view().zoom(), zoom);
        QTest::keyClick(canvas(), Qt::Key_Home);  // the picture's corner at the window's
        const QImage img = shown();
        int side = std::min({canvas()->view().scaledSize().width(), img.width(), img.height()});
        if (zoom > 1)
            side -= side % (2 * int(zoom));  // whole pairs of squares
        int black = 0, white = 0, grey = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int v = qGray(img.pixel(x, y));
                (v == 0 ? black : v == 255 ? white : grey) += 1;
            }
        if (zoom > 1) {
            // Each picture pixel a solid square of zoom x zoom screen pixels.
            QCOMPARE(grey, 0);
            QCOMPARE(black, white);
            const int n = int(zoom);
            QCOMPARE(img.pixel(n - 1, n - 1), qRgb(0, 0, 0));
            QCOMPARE(img.pixel(n, n - 1), qRgb(255, 255, 255));
        } else {
            // Black and white pixels averaged: an even grey.
            QCOMPARE(black + white, 0);
            const int v = qGray(img.pixel(side / 2, side / 2));
            QVERIFY2(v > 100 && v < 155, qPrintable(QString::number(v)));
        }
    }

    // A new picture starts at its own size, unless the user chose to fit pictures.
    void eachPictureStartsAtActualSizeUnlessFitting()
    {
        env->touch(QStringLiteral("a.png"), encodeWithQt(blocks(600, 500), "png"));
        env->touch(QStringLiteral("b.png"), encodeWithQt(blocks(900, 300), "png"));
        start();
        view(QStringLiteral("a.png"));
        canvas()->zoomIn();
        canvas()->horizontalScrollBar()->setValue(100);
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("Graphic Viewer [a.png] (150%)"));
        click(QStringLiteral("b.png"));
        QCOMPARE(canvas()->view().zoom(), 1.0);
        QCOMPARE(canvas()->view().offset(), QPoint(0, 0));
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("Graphic Viewer [b.png]"));

        canvas()->fitToWindow();
        click(QStringLiteral("a.png"));
        QVERIFY(canvas()->view().fitting());
        QCOMPARE(canvas()->view().contentSize(), QSize(600, 500));
        QCOMPARE(viewer()->windowTitle(),
                 "Graphic Viewer [a.png]" + ZoomView::captionSuffix(canvas()->view().zoom()));
        // Actual size from the pop-up ends fitting.
        std::unique_ptr<QMenu> menu(viewer()->makeMenu());
        QAction* fit = menu->findChild<QAction*>(QStringLiteral("FitToWindow"));
        QVERIFY(fit->isCheckable() && fit->isChecked());
        menu->findChild<QAction*>(QStringLiteral("ActualSize"))->trigger();
        QVERIFY(!canvas()->view().fitting());
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("Graphic Viewer [a.png]"));
    }

    // Icons drawn into the viewer zoom with it, with their pixels sharp.
    void iconGridZooms()
    {
        env->touch(QStringLiteral("one.ico"), makeIco({icoImage(checkerboard(32), 24)}));
        start();
        form->action(QStringLiteral("preview"))->setChecked(true);
        click(QStringLiteral("one.ico"));
        QVERIFY(viewer()->windowTitle().startsWith(QStringLiteral("Graphic Viewer [one.ico] {Icons/Frames = 1}")));
        QTest::keyClick(canvas(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(canvas(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("Graphic Viewer [one.ico] {Icons/Frames = 1} (200%)"));
        QCOMPARE(canvas()->view().contentSize(), viewer()->surface().image().size());
        const QImage img = shown();
        QCOMPARE(img.pixel(0, 0), img.pixel(1, 1));
        QCOMPARE(img.pixel(2, 0), img.pixel(3, 1));
        QVERIFY(img.pixel(0, 0) != img.pixel(2, 0));
    }

    void copyPicturePutsItOnTheClipboard_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::newRow("preview, see-through PNG") << "openpic" << "clear.png";
        QTest::newRow("viewer, see-through PNG") << "picform" << "clear.png";
        // The preview holds a reduced decode: the copy is the picture at its own size.
        QTest::newRow("preview, photograph") << "openpic" << "photo.jpg";
        QTest::newRow("viewer, photograph still decoding") << "picform" << "photo.jpg";
    }
    void copyPicturePutsItOnTheClipboard()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        env->touch(QStringLiteral("clear.png"), encodeWithQt(translucent(), "png"));
        env->touch(QStringLiteral("photo.jpg"), encodeWithQt(blocks(1600, 1200), "jpeg", 90));
        const QImage expected = loadPicture(env->path(name)).bitmap().convertToFormat(QImage::Format_ARGB32);
        start();
        QWidget* target = nullptr;
        if (where == u"openpic") {
            click(name);
            target = form->openpic;
            if (name == u"photo.jpg")
                QVERIFY(form->openpic->picture()->bitmap().width() < 1600);
        } else {
            form->action(QStringLiteral("preview"))->setChecked(true);
            click(name);
            target = port();
            if (name == u"photo.jpg")
                QVERIFY(viewer()->decoding());
        }
        const QStringList entries = rightClick(target, QPoint(5, 5), QStringLiteral("CopyPicture"));
        QVERIFY(entries.contains(QStringLiteral("CopyPicture")));
        QVERIFY(entries.contains(QStringLiteral("OpenWithDefault")));
        const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(copied.size(), expected.size());
        QCOMPARE(copied, expected);
        if (name == u"clear.png")
            QCOMPARE(qAlpha(copied.pixel(20, 10)), 20 * 255 / 39);
    }

    void openWithDefaultApplicationGetsTheExactFile_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("preview") << "openpic";
        QTest::newRow("viewer") << "picform";
    }
    void openWithDefaultApplicationGetsTheExactFile()
    {
        QFETCH(QString, where);
        // A name that is not UTF-8, made by raw calls as another program would.
        const QByteArray name("Bild-\xff\xe4.png");
        const QByteArray folder = nativeName(env->folder());
        const QByteArray png = encodeWithQt(translucent(), "png");
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, png.constData(), size_t(png.size())), ssize_t(png.size()));
        ::close(fd);
        // The temporary folder cannot remove a name it cannot spell.
        const auto removeIt = qScopeGuard([&] { ::unlink((folder + '/' + name).constData()); });
        start();
        RecordingStarter starter;
        QWidget* target = form->openpic;
        if (where == u"picform")
            form->action(QStringLiteral("preview"))->setChecked(true);
        click(fromNativeName(name));
        if (where == u"picform")
            target = port();
        rightClick(target, QPoint(5, 5), QStringLiteral("OpenWithDefault"));
        QCOMPARE(starter.calls.size(), 1);
        const ProgramCall call = starter.calls.first();
        QCOMPARE(call.program, QStringLiteral("xdg-open"));
        QCOMPARE(call.arguments.size(), 1);
        QCOMPARE(nativeName(call.arguments.first()), folder + '/' + name);
        QCOMPARE(nativeName(call.workingDirectory), folder);
        // What the program start makes of it: the same bytes, one argument.
        const Launch launch = resolveLaunch(call, [](const QByteArray& p) { return "/usr/bin/" + p; });
        QCOMPARE(launch.executable, QByteArray("/usr/bin/xdg-open"));
        QCOMPARE(launch.arguments, QList<QByteArray>{folder + '/' + name});
        QVERIFY(dialogs->boxes.isEmpty());
    }

    void openWithNoOpenerSaysWhy()
    {
        env->touch(QStringLiteral("clear.png"), encodeWithQt(translucent(), "png"));
        start();
        ThrowingStarter starter;
        click(QStringLiteral("clear.png"));
        rightClick(form->openpic, QPoint(5, 5), QStringLiteral("OpenWithDefault"));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("File Error"));
        QCOMPARE(dialogs->boxes[0].text,
                 QStringLiteral("An Error has occurred.\rNumber: 53\rDescription: xdg-open: no such program on PATH"));
    }

    // A picture that is no file's (the bad-picture mark of a slide show) can be copied but
    // not opened.
    void previewWithoutAFileCannotOpen()
    {
        start();
        form->openpic->setPicture(Picture::fromBitmap(translucent(), QSize(1058, 794)));
        form->openpic->setFile(QString());
        std::unique_ptr<QMenu> menu(form->openpic->makeMenu());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("OpenWithDefault"))->isEnabled());
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("CopyPicture"));
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32), translucent());
    }
};

QTEST_MAIN(TestViewerZoom)
#include "tst_viewerzoom.moc"
