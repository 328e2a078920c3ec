// SPDX-License-Identifier: GPL-3.0-or-later
// Today's picture formats in the main window: the scaled preview, its labels and sizes, the
// graphic viewer, and the text preview for damaged files.

#include "fixtures.h"
#include "formatfixtures.h"
#include "form1.h"
#include "imagebox.h"
#include "mainwindowsession.h"
#include "orientedfixtures.h"
#include "richtextbox.h"
#include "thumbnail.h"
#include "viewers.h"

#include <QtTest>

using namespace fern;
using namespace fern::test;

// init and cleanup give every test and data row a fresh window and test folder.
class TestFormatPreview : public QObject, protected MainWindowSession {
    Q_OBJECT
private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void picturesPreviewWithTheirLabelAndSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<bool>("makeIcon");
        // Raster formats are labelled BitMap and get the icon button; SVG is labelled MetaFile and
        // does not.
        QTest::newRow("png") << "a.png" << encodeWithQt(patternImage(64, 32), "png") << "BitMap" << "64" << "32" << true;
        QTest::newRow("webp") << "b.webp" << encodeWithQt(patternImage(30, 60), "webp") << "BitMap" << "30" << "60"
                              << true;
        QTest::newRow("tiff") << "c.tiff" << encodeWithQt(patternImage(96, 96), "tiff") << "BitMap" << "96" << "96"
                              << true;
        // The size comes from the viewBox, 192 by 96, not from the 96 by 96 rectangle drawn inside
        // it.
        QTest::newRow("svg") << "d.svg" << makeSvg("0 0 192 96", "<rect width='96' height='96' fill='red'/>")
                             << "MetaFile" << "192" << "96" << false;
        // A file named .xml is still shown as SVG, so the format is taken from the content and not
        // from the name.
        QTest::newRow("svg named otherwise") << "drawing.xml"
                                             << makeSvg("0 0 48 48", "<circle cx='24' cy='24' r='20'/>") << "MetaFile"
                                             << "48" << "48" << false;
    }
    void picturesPreviewWithTheirLabelAndSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(bool, makeIcon);
        env->touch(name, bytes);
        start();
        click(name);
        QCOMPARE(panel("ptype"), label);
        QCOMPARE(panel("pwidth"), width);
        QCOMPARE(panel("pheight"), height);
        QVERIFY(form->openpic->isVisible());
        QVERIFY(!form->text3->isVisible());
        // Only raster pictures offer MakeIcon.
        QCOMPARE(form->MakeIcon->isVisible(), makeIcon);
        // The graphic viewer shows the same picture at its own size.
        form->action("mnuFilepreview")->trigger();
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QVERIFY(viewer && viewer->isVisible() && viewer->picture());
        // The viewer's size in himetric must equal the preview's, so both read the same picture.
        QCOMPARE(viewer->picture()->himetric(), form->openpic->picture()->himetric());
        QCOMPARE(viewer->windowTitle(), "Graphic Viewer [" + name + "]");
    }

    // A photo stored on its side shows upright wherever it is shown: the preview, its sizes in
    // the status bar, the graphic viewer and the file manager's thumbnail.
    void photosShowUpright_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("orientation");
        for (int o = 1; o <= 8; ++o)
            QTest::addRow("jpeg %d", o) << "photo.jpg" << orientedJpeg(o, o % 2 == 0) << o;
        QTest::newRow("webp 6") << "photo.webp" << orientedWebp(6) << 6;
        QTest::newRow("tiff 8") << "photo.tif" << orientedTiff(8) << 8;
    }
    void photosShowUpright()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, orientation);
        env->touch(name, bytes);
        start();
        click(name);
        // Orientations 5 to 8 turn the picture a quarter round, so the stored 48 by 32 pixels are
        // shown 32 by 48; 1 to 4 keep 48 by 32.
        const QSize upright = orientation >= 5 ? QSize(32, 48) : QSize(48, 32);
        QCOMPARE(panel("pwidth"), QString::number(upright.width()));
        QCOMPARE(panel("pheight"), QString::number(upright.height()));
        QVERIFY(form->openpic->isVisible() && form->openpic->picture());
        // uprightMismatch returns an empty string when the pixels stand upright and otherwise says
        // what is wrong.
        QString wrong = uprightMismatch(form->openpic->picture()->bitmap(), orientation);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("preview: ") + wrong));

        form->action("mnuFilepreview")->trigger();
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>("picform");
        QVERIFY(viewer && viewer->isVisible());
        // The viewer may set its picture only after events are processed, so it is polled.
        QTRY_VERIFY(viewer->picture());
        wrong = uprightMismatch(viewer->picture()->bitmap(), orientation);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("graphic viewer: ") + wrong));

        // The thumbnail is built straight from the file at 48 pixels, apart from either window.
        wrong = uprightMismatch(makeThumbnail(env->path(name), 48), orientation);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("thumbnail: ") + wrong));
    }

    void previewShowsThePixels()
    {
        QImage img = solidImage(40, 40, qRgb(0, 0, 255));
        env->touch("blue.png", encodeWithQt(img, "png"));
        env->touch("red.svg", makeSvg("0 0 40 40", "<rect width='40' height='40' fill='#ff0000'/>"));
        start();
        for (auto [name, colour] : {std::pair{"blue.png", 0x0000FFu}, std::pair{"red.svg", 0xFF0000u}}) {
            click(name);
            const QImage shown = form->openpic->grab().toImage();
            // The centre pixel is compared with its alpha masked off, so only the colour counts.
            QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFF, colour);
        }
    }

    void damagedFilesPreviewAsText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = encodeWithQt(noiseImage(64, 64), "png");
        // Half of a valid PNG is cut away, so the data stops partway through.
        QTest::newRow("truncated png") << "cut.png" << png.left(png.size() / 2);
        QTest::newRow("webp with a lying size")
            << "liar.webp" << webpClaimingCanvas(encodeWithQt(noiseImage(20, 20), "webp"), 4000, 4000);
        QTest::newRow("svg reading another file")
            << "peek.svg" << makeSvg("0 0 10 10", "<image width='10' height='10' xlink:href='/etc/hostname'/>");
        QTest::newRow("xml that is no svg") << "page.xml" << QByteArray("<?xml version='1.0'?><page/>");
    }
    void damagedFilesPreviewAsText()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        env->touch(name, bytes);
        start();
        click(name);
        // Every one of these files is labelled Other and shown in the text box, with the picture
        // box and the icon button hidden.
        QCOMPARE(panel("ptype"), QStringLiteral("Other"));
        QVERIFY(form->text3->isVisible());
        QVERIFY(!form->openpic->isVisible());
        QVERIFY(!form->MakeIcon->isVisible());
    }
};

QTEST_MAIN(TestFormatPreview)
#include "tst_formatpreview.moc"
