// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's file rules without a window: names, captions, the size message, the picture
// an opened file gives, and the icon `savepic` makes.

#include "editorfiles.h"
#include "fixtures.h"
#include "picturewriters.h"

#include <QtTest>

using namespace fern;
using namespace fern::editor;
using namespace fern::test;

// Tests the editor's file rules without a window: which paths save as icons, how a path gets a
// ".bmp" ending, the caption and dialog filters, when the size message shows, how an opened
// picture is placed in the image, and the icon that `editorIcon` and `encodeIco` write. Each
// `_data` slot adds columns and rows, and Qt Test runs the matching slot once per row, reading the
// values with QFETCH. The slots share no state: each builds its pictures from the fixture and
// writer helpers and compares the results exactly.
class TestEditorFiles : public QObject {
    Q_OBJECT

private slots:
    // The rows show that `savesAsIcon` checks the last three characters in any letter case, not an
    // extension. "/d/pico" counts as an icon with no dot at all. ".icon" ends in "con" and does
    // not. ".cur" saves as a bitmap even though the open filter lists it with icons. An empty path
    // is not an icon.
    void iconOrBitmapByTheLastThreeCharacters_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("icon");
        QTest::newRow("ico") << "/d/a.ico" << true;
        QTest::newRow("ICO") << "/d/A.ICO" << true;
        QTest::newRow("Ico") << "/d/a.Ico" << true;
        QTest::newRow("no dot") << "/d/pico" << true;
        QTest::newRow("cur") << "/d/x.cur" << false;
        QTest::newRow("bmp") << "/d/a.bmp" << false;
        QTest::newRow("icon") << "/d/a.icon" << false;
        QTest::newRow("empty") << "" << false;
    }
    void iconOrBitmapByTheLastThreeCharacters()
    {
        QFETCH(QString, path);
        QFETCH(bool, icon);
        QCOMPARE(savesAsIcon(path), icon);
    }

    // Only text after a dot in the last path component counts as an extension. It is replaced by
    // lower-case "bmp" whatever its length or case. A dot in a folder name ("/d.x/smile") or a
    // leading dot ("/d/.smile") is not an extension, so ".bmp" is added and every letter of the
    // name stays.
    void bmpEndingReplacesOnlyAnExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gif") << "/d/a.gif" << "/d/a.bmp";
        QTest::newRow("cur") << "/d/x.cur" << "/d/x.bmp";
        QTest::newRow("already bmp") << "/d/a.bmp" << "/d/a.bmp";
        QTest::newRow("upper case kept in the name") << "/d/PIC.JPG" << "/d/PIC.bmp";
        QTest::newRow("long extension") << "/d/photo.jpeg" << "/d/photo.bmp";
        QTest::newRow("no extension keeps every letter") << "/d/smile" << "/d/smile.bmp";
        QTest::newRow("longer name without extension") << "/d/mytessel" << "/d/mytessel.bmp";
        QTest::newRow("dotted folder, bare name") << "/d.x/smile" << "/d.x/smile.bmp";
        QTest::newRow("hidden name") << "/d/.smile" << "/d/.smile.bmp";
        QTest::newRow("two dots") << "/d/a.b.gif" << "/d/a.b.bmp";
        QTest::newRow("one-letter name") << "/d/e/a" << "/d/e/a.bmp";
        QTest::newRow("no folder") << "pic.gif" << "pic.bmp";
    }
    void bmpEndingReplacesOnlyAnExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(withBmpEnding(path), expected);
    }

    // `fileTitle` keeps only the part after the last slash, spaces in folders included, and a bare
    // name comes back unchanged. A null name gives the "[New Image]" caption.
    void titleAndCaption()
    {
        QCOMPARE(fileTitle(QStringLiteral("/home/u/My Icons/smile.ico")), QStringLiteral("smile.ico"));
        QCOMPARE(fileTitle(QStringLiteral("smile")), QStringLiteral("smile"));
        QCOMPARE(editorCaption(QString()), QStringLiteral("Tessel Editor [New Image]"));
        QCOMPARE(editorCaption(QStringLiteral("a.gif")), QStringLiteral("Tessel Editor [a.gif]"));
    }

    // Each filter is a chain of description|pattern pairs. The open filter has seven pairs and the
    // save-as filter has two. The first-closing filter differs from save-as only in the bitmap
    // description. The strings are compared literally.
    void filters()
    {
        QCOMPARE(openFilter(),
                 QStringLiteral("Icon files (*.ico, *.cur)|*.ico;*.cur|Windows Bitmaps (*.bmp)|*.bmp|Compuserve GIF "
                                "files (*.gif)|*.gif|JPEG files (*.jpg)|*.jpg|Windows Meta Files (*.wmf)|*.wmf|Windows "
                                "Enhanced Meta Files (*.emf)|*.emf|Run Length Encoded (*.rle)|*.rle"));
        QCOMPARE(saveAsFilter(), QStringLiteral("Icon files (*.ico)|*.ico|Windows Bitmaps (*.bmp)|*.bmp"));
        QCOMPARE(firstClosingFilter(), QStringLiteral("Icon files (*.ico)|*.ico|Windows Bitmap Files (*.bmp)|*.bmp"));
    }

    // HIMETRIC is hundredths of a millimetre. 32 pixels at 96 ppi is 32 / 96 × 2540 = 846.7,
    // stored as 847. At 120 ppi, 32 pixels is 677.3, so 677. 423 at 96 ppi is about 16 pixels, and
    // 847 at 120 ppi is 40. One unit short in either dimension (846) already asks for the message.
    void sizeMessageComparesHimetric_data()
    {
        QTest::addColumn<QSize>("himetric");
        QTest::addColumn<double>("ppi");
        QTest::addColumn<bool>("message");
        QTest::newRow("32 x 32 at 96") << QSize(847, 847) << 96.0 << false;
        QTest::newRow("16 x 16 at 96") << QSize(423, 423) << 96.0 << true;
        QTest::newRow("32 wide, 16 high") << QSize(847, 423) << 96.0 << true;
        QTest::newRow("one HIMETRIC short") << QSize(846, 847) << 96.0 << true;
        // 32 pixels at the screen's own resolution are what the image holds.
        QTest::newRow("32 x 32 at 120") << QSize(677, 677) << 120.0 << false;
        QTest::newRow("847 at 120 is 40 pixels") << QSize(847, 847) << 120.0 << true;
    }
    void sizeMessageComparesHimetric()
    {
        QFETCH(QSize, himetric);
        QFETCH(double, ppi);
        QFETCH(bool, message);
        QCOMPARE(needsSizeMessage(himetric, ppi), message);
    }

    void openedPictureAtItsOwnSizeFromTheTopLeft()
    {
        // A 16 x 16 icon, its left half transparent: the right half at the top left of the
        // image, everything else in the background colour.
        QImage colour = solidImage(16, 16, qRgb(0, 128, 0));
        QImage mask(16, 16, QImage::Format_Grayscale8);
        mask.fill(0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                mask.scanLine(y)[x] = 255;
                colour.setPixel(x, y, qRgb(0, 0, 0));  // transparent pixels are black in the image
            }
        const Picture small = decodePicture(makeIco({icoImage(colour, 24, &mask)}));
        QVERIFY(needsSizeMessage(small.himetric(), 96.0));
        // The opened image is 32 × 32 here, whatever the picture's size. Its pixels not covered by
        // the picture, and the icon's transparent pixels, take the background colour passed in
        // (0xFF00FF).
        const QImage opened = openedImage(small, 0xFF00FF, 96.0);
        QCOMPARE(opened.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The mask byte 255 marks columns 0 to 7 transparent, so only columns 8 to 15 of
                // the top 16 rows keep the icon's green.
                const QRgb want = (x >= 8 && x < 16 && y < 16) ? 0x008000u : 0xFF00FFu;
                QCOMPARE(opened.pixel(x, y) & 0xFFFFFF, want);
            }

        // A 40 x 40 bitmap is cut off at 32 x 32, pixel for pixel.
        const QImage big = patternImage(40, 40);
        const Picture large = decodePicture(makeBmp(big, 24));
        QVERIFY(needsSizeMessage(large.himetric(), 96.0));
        // A picture bigger than the image is cropped to its top-left 32 × 32, with no scaling.
        const QImage cut = openedImage(large, 0xFF00FF, 96.0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(cut.pixel(x, y) & 0xFFFFFF, big.pixel(x, y) & 0xFFFFFF);

        // A 32 x 32 bitmap fills the image and asks for no message.
        const Picture exact = decodePicture(makeBmp(patternImage(32, 32), 24));
        QVERIFY(!needsSizeMessage(exact.himetric(), 96.0));
        // At exactly 32 × 32 the whole opened image equals the source pattern, compared against
        // its RGB32 form.
        QCOMPARE(openedImage(exact, 0xFF00FF, 96.0), patternImage(32, 32).convertToFormat(QImage::Format_RGB32));
    }

    void savedIconIsTransparentExactlyInTheMaskColour_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::newRow("light magenta") << 0xFF00FFu;
        QTest::newRow("black") << 0x000000u;
    }
    void savedIconIsTransparentExactlyInTheMaskColour()
    {
        QFETCH(uint, mask);
        // The mask colour is painted on the main diagonal and along row 5, so the transparent
        // pixels form a known shape amid the pattern.
        QImage image = patternImage(32, 32).convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < 32; ++i) {
            image.setPixel(i, i, 0xFF000000u | mask);
            image.setPixel(31 - i, 5, 0xFF000000u | mask);
        }
        ImageList list;
        const IconImage icon = editorIcon(list, image, mask);
        // `editorIcon` leaves the list it is given empty and makes a single 32 × 32 colour image.
        QCOMPARE(list.count(), 0);
        QCOMPARE(icon.color.size(), QSize(32, 32));
        // Written and read back: one 32 x 32 image, transparent where the mask colour was.
        const Picture back = decodePicture(encodeIco(icon));
        QCOMPARE(back.kind(), PictureKind::Icon);
        QCOMPARE(back.icon().color.size(), QSize(32, 32));
        // Rendering the decoded icon over 0x123456 shows that colour exactly where the mask is set
        // and keeps the image's colour everywhere else.
        const QImage argb = Picture::fromIcon(back.icon(), QSize()).render(QSize(32, 32), 0x123456);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool clear = (image.pixel(x, y) & 0xFFFFFF) == mask;
                // A non-zero mask byte means transparent. It must be set exactly where the source
                // pixel had the mask colour, so pattern pixels that are not the mask colour stay
                // opaque.
                QCOMPARE(back.icon().mask.constScanLine(y)[x] != 0, clear);
                QCOMPARE(argb.pixel(x, y) & 0xFFFFFF, clear ? 0x123456u : image.pixel(x, y) & 0xFFFFFF);
            }
        // Shown over the mask colour, the icon looks like the image it came from.
        QCOMPARE(iconOverMask(icon, mask), image);
    }
};

QTEST_MAIN(TestEditorFiles)
#include "tst_editorfiles.moc"
