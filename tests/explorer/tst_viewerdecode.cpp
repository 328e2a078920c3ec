// SPDX-License-Identifier: GPL-3.0-or-later
// The graphic viewer decodes large pictures off the event thread: the window goes on
// answering while a photograph decodes, the reduced preview stands in meanwhile, and only
// the latest request's picture ever arrives.

#include "backgroundpicture.h"
#include "fixtures.h"
#include "form1.h"
#include "mainwindowsession.h"
#include "screenmetrics.h"
#include "viewers.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>
#include <memory>

using namespace fern;
using namespace fern::test;

namespace {
// A JPEG large enough that the preview decodes it reduced; colour c marks which one it is.
QByteArray photo(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QPainter p(&img);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect((i * 97) % (w - 50), (i * 61) % (h - 50), 50, 50), QColor::fromHsv(i * 9 % 360, 200, 200));
    p.end();
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "jpeg", 90);
    return out;
}

// The memory the process holds now, in KB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Result {
    int calls = 0;
    std::optional<Picture> picture;
};
BackgroundPicture::Done record(Result& r)
{
    return [&r](std::optional<Picture> p) {
        ++r.calls;
        r.picture = std::move(p);
    };
}
}  // namespace

class TestViewerDecode : public QObject, protected MainWindowSession {
    Q_OBJECT

    GraphicViewer* viewer() const
    {
        return WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform"));
    }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    // The result comes through the event loop, never inside the request.
    void resultArrivesLater()
    {
        env->touch(QStringLiteral("a.jpg"), photo(640, 480, 0xFF0000));
        BackgroundPicture loader;
        Result r;
        loader.request(env->path(QStringLiteral("a.jpg")), 96, record(r));
        QCOMPARE(r.calls, 0);
        QVERIFY(loader.pending());
        QTRY_COMPARE(r.calls, 1);
        QVERIFY(!loader.pending());
        QVERIFY(r.picture);
        QCOMPARE(r.picture->bitmap().size(), QSize(640, 480));
    }

    // A newer request supersedes the older: the older one's result never arrives, though
    // the worker, serving requests in order, would have delivered it first.
    void newerRequestSupersedesOlder_data()
    {
        QTest::addColumn<bool>("cancelFirst");
        QTest::newRow("newer request") << false;
        QTest::newRow("cancel, then a request") << true;
    }
    void newerRequestSupersedesOlder()
    {
        QFETCH(bool, cancelFirst);
        env->touch(QStringLiteral("old.jpg"), photo(1600, 1200, 0xFF0000));
        env->touch(QStringLiteral("new.jpg"), photo(320, 200, 0x0000FF));
        BackgroundPicture loader;
        Result older, newer;
        loader.request(env->path(QStringLiteral("old.jpg")), 96, record(older));
        if (cancelFirst) {
            loader.cancel();
            QVERIFY(!loader.pending());
        }
        loader.request(env->path(QStringLiteral("new.jpg")), 96, record(newer));
        QTRY_COMPARE(newer.calls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(older.calls, 0);
        QVERIFY(newer.picture);
        QCOMPARE(newer.picture->bitmap().size(), QSize(320, 200));
    }

    // A file that is no picture, or gone, gives no picture; a loader destroyed while its
    // decode runs is never called back (the sanitizer build sees any use after it is gone).
    void failuresAndAGoneLoader()
    {
        env->touch(QStringLiteral("bad.jpg"), "\xFF\xD8\xFF not a JPEG after all");
        BackgroundPicture loader;
        Result bad, gone;
        loader.request(env->path(QStringLiteral("bad.jpg")), 96, record(bad));
        QTRY_COMPARE(bad.calls, 1);
        QVERIFY(!bad.picture);
        loader.request(env->path(QStringLiteral("missing.jpg")), 96, record(gone));
        QTRY_COMPARE(gone.calls, 1);
        QVERIFY(!gone.picture);

        env->touch(QStringLiteral("big.jpg"), photo(2000, 1500, 0x00FF00));
        Result never;
        auto shortLived = std::make_unique<BackgroundPicture>();
        shortLived->request(env->path(QStringLiteral("big.jpg")), 96, record(never));
        shortLived.reset();
        // The next request on the one worker comes after the gone one's decode.
        Result after;
        loader.request(env->path(QStringLiteral("bad.jpg")), 96, record(after));
        QTRY_COMPARE(after.calls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(never.calls, 0);
    }

    // Clicking a large photograph with the viewer on returns before the full decode: the
    // reduced picture is on view with the busy cursor, and the full one follows.
    void viewerShowsReducedThenFull()
    {
        env->touch(QStringLiteral("a.jpg"), photo(2400, 1800, 0xFF0000));
        env->touch(QStringLiteral("b.jpg"), photo(2000, 1600, 0x0000FF));
        start();
        click(QStringLiteral("a.jpg"));
        form->action(QStringLiteral("mnuFilepreview"))->trigger();
        QVERIFY(viewer() && viewer()->picture());
        // Nothing has run the event loop yet: a full picture here was decoded on this thread.
        QVERIFY(viewer()->picture()->bitmap().width() < 2400);
        QVERIFY(viewer()->decoding());
        QCOMPARE(viewer()->widget()->cursor().shape(), Qt::BusyCursor);
        QTRY_VERIFY(!viewer()->decoding());
        QCOMPARE(viewer()->picture()->bitmap().size(), QSize(2400, 1800));
        QCOMPARE(viewer()->widget()->cursor().shape(), Qt::ArrowCursor);

        // A click on the next photograph while the first decodes: the second one wins.
        click(QStringLiteral("a.jpg"));
        click(QStringLiteral("b.jpg"));
        QVERIFY(viewer()->picture()->bitmap().width() < 2000);
        QTRY_VERIFY(!viewer()->decoding());
        QCOMPARE(viewer()->picture()->bitmap().size(), QSize(2000, 1600));
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("Graphic Viewer [b.jpg]"));
        // A small picture needs no second decode.
        env->touch(QStringLiteral("c.jpg"), photo(120, 90, 0x00FF00));
        click(QStringLiteral("c.jpg"));
        QVERIFY(!viewer()->decoding());
        QCOMPARE(viewer()->picture()->bitmap().size(), QSize(120, 90));
    }

    // A photograph larger than the window is drawn for the part on view only: showing it at
    // its own size makes no second full-size copy of its pixels (12 megapixels, 48 MB).
    void paintingALargePictureCopiesNoFullImage()
    {
        constexpr int kW = 4000, kH = 3000;
        env->touch(QStringLiteral("big.jpg"), photo(kW, kH, 0x808080));
        start();
        form->action(QStringLiteral("preview"))->setChecked(true);
        click(QStringLiteral("big.jpg"));
        QVERIFY(viewer() && viewer()->decoding());
        // Hidden while the full picture decodes: nothing is painted before the measure.
        auto* tool = WindowRegistry::instance().existing(QStringLiteral("picformmdi"));
        tool->hide();
        QTRY_VERIFY(!viewer()->decoding());
        QCOMPARE(viewer()->picture()->bitmap().size(), QSize(kW, kH));
        const long before = residentKb();
        tool->show();
        QVERIFY(QTest::qWaitForWindowExposed(tool));
        viewer()->widget()->repaint();
        QCoreApplication::processEvents();
        const long grownKb = residentKb() - before;
        QVERIFY2(grownKb < 16 * 1024, qPrintable(QStringLiteral("%1 KB more after painting").arg(grownKb)));
    }
};

QTEST_MAIN(TestViewerDecode)
#include "tst_viewerdecode.moc"
