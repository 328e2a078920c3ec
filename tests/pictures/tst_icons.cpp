// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "iconfile.h"
#include "iconhandles.h"
#include "icoreader.h"
#include "surface.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {

// A 32 x 32 icon: left half red, right half masked (transparent), drawn black in its image.
IcoImage halfMasked(int bpp)
{
    // The whole image starts red and the right half is then overwritten: at 32 bits it becomes
    // fully transparent, so the colour data hides it, while at lower depths it is opaque black and
    // only the mask hides it.
    QImage img = solidImage(32, 32, qRgb(255, 0, 0));
    QImage mask(32, 32, QImage::Format_Grayscale8);
    // Mask value 0 marks a shown pixel and 255 a masked one, which is what the decoding test reads
    // back at (3, 3) and (20, 3).
    mask.fill(0);
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x) {
            img.setPixel(x, y, bpp == 32 ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0));
            mask.setPixel(x, y, 255);
        }
    return icoImage(img, bpp, &mask);
}

// ExtractIconA takes a narrow path, so the temporary path is encoded in the local 8-bit file-name
// encoding.
QByteArray nativePath(const QString& p) { return QFile::encodeName(p); }
}  // namespace

class TestIcons : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Each fixture is written under the per-object temporary directory, and the full path is
    // returned for the extraction calls.
    QString write(const QString& name, const QByteArray& bytes) { return writeFixture(dir.path(), name, bytes); }

private slots:
    // Every test must start and end with no live icon handles, so a test that omits DestroyIcon on
    // any handle it obtained fails in cleanup.
    void init() { QCOMPARE(liveIconHandles(), 0); }
    void cleanup() { QCOMPARE(liveIconHandles(), 0); }

    void icoEntriesDecodeWithTheirMask_data()
    {
        QTest::addColumn<int>("depth");
        for (int d : {1, 4, 8, 24, 32})
            QTest::addRow("%d-bit", d) << d;
    }
    void icoEntriesDecodeWithTheirMask()
    {
        QFETCH(int, depth);
        IcoImage entry = halfMasked(depth);
        // A two-colour entry cannot hold red, so it is rebuilt white and black; that is why the
        // expected left pixel is white for depth 1.
        if (depth == 1) {  // two colours: white and black
            QImage img = solidImage(32, 32, qRgb(255, 255, 255));
            QImage mask(32, 32, QImage::Format_Grayscale8);
            mask.fill(0);
            for (int y = 0; y < 32; ++y)
                for (int x = 16; x < 32; ++x) {
                    img.setPixel(x, y, qRgb(0, 0, 0));
                    mask.setPixel(x, y, 255);
                }
            entry = icoImage(img, 1, &mask);
        }
        auto icon = readIcoFile(ByteView(makeIco({entry}).constData(), size_t(makeIco({entry}).size())));
        QVERIFY(icon);
        QCOMPARE(icon->bitCount, depth);
        QCOMPARE(icon->color.size(), QSize(32, 32));
        QCOMPARE(icon->mask.pixelColor(3, 3).red(), 0);
        QCOMPARE(icon->mask.pixelColor(20, 3).red(), 255);
        // The alpha byte is dropped, so only RGB is compared across all depths.
        QRgb left = icon->color.pixel(3, 3) & 0xFFFFFF;
        QCOMPARE(left, depth == 1 ? 0xFFFFFFu : 0xFF0000u);
    }

    void bestEntryIs32ByDepthElseNearest()
    {
        std::vector<IconDirEntry> e(4);
        e[0] = {16, 16, 32, 0, 1, 0, 0, 0};
        e[1] = {32, 32, 4, 0, 1, 0, 0, 0};
        e[2] = {32, 32, 8, 0, 1, 0, 0, 0};
        e[3] = {48, 48, 32, 0, 1, 0, 0, 0};
        // Only e[1] and e[2] are 32 x 32; between them the deeper one wins, so index 2 is chosen
        // over the 4-bit entry even though e[0] and e[3] have 32 bits.
        QCOMPARE(chooseIconEntry(e), 2);
        std::vector<IconDirEntry> far{{16, 16, 8, 0, 1, 0, 0, 0}, {256, 256, 32, 0, 1, 0, 0, 0}, {40, 40, 4, 0, 1, 0, 0, 0}};
        // With no 32 x 32 entry the nearest size wins: distances from 32 are 16, 224 and 8, so the
        // 40 x 40 entry at index 2 is chosen despite its 4 bits.
        QCOMPARE(chooseIconEntry(far), 2);
    }

    void pngEntriesAndLargeSizes()
    {
        QImage img = solidImage(256, 256, qRgba(0, 0, 255, 255));
        // The one transparent pixel must come back as a masked pixel, so for a PNG entry the mask
        // is expected to follow its alpha.
        img.setPixel(0, 0, qRgba(0, 0, 0, 0));
        QByteArray ico = makeIco({pngImage(img), icoImage(solidImage(16, 16, qRgb(0, 255, 0)), 24)});
        auto icon = readIcoFile(ByteView(ico.constData(), size_t(ico.size())));
        QVERIFY(icon);
        // The 16 x 16 entry is 16 from 32 and the PNG is 224 from 32, so the smaller one is read.
        QCOMPARE(icon->color.size(), QSize(16, 16));  // nearer to 32 than 256
        QByteArray onlyPng = makeIco({pngImage(img)});
        auto big = readIcoFile(ByteView(onlyPng.constData(), size_t(onlyPng.size())));
        QVERIFY(big);
        QCOMPARE(big->color.size(), QSize(256, 256));
        QCOMPARE(big->mask.pixelColor(0, 0).red(), 255);
        QCOMPARE(big->mask.pixelColor(1, 1).red(), 0);
    }

    // An ICO, CUR or ANI file counts as one icon however many images or frames it holds;
    // executables count their groups, and data of no known container counts zero.
    void iconCountsOfEveryContainer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        IcoImage a = halfMasked(8), b = icoImage(solidImage(16, 16, qRgb(0, 0, 255)), 4);
        QTest::newRow("ico with two images") << makeIco({a, b}) << 1;
        QTest::newRow("cur") << makeIco({a}, true) << 1;
        QTest::newRow("ani") << makeAni({makeIco({a}, true), makeIco({b}, true)}) << 1;
        QTest::newRow("pe32, three groups") << makePe({{a}, {a, b}, {b}}, false) << 3;
        QTest::newRow("pe32+, two groups") << makePe({{a}, {b}}, true) << 2;
        QTest::newRow("ne, five groups") << makeNe({{a}, {b}, {a}, {b}, {a, b}}) << 5;
        QTest::newRow("pe without icons") << makePe({}, false) << 0;
        QTest::newRow("text") << QByteArray("hello") << 0;
    }
    void iconCountsOfEveryContainer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QString path = write(QStringLiteral("count.bin"), bytes);
        // Index -1 asks ExtractIconA for the number of icons, not a handle, so the returned value
        // is read as a count.
        QCOMPARE(int(ExtractIconA(0, nativePath(path), -1)), count);
    }

    void executableGroupsGiveTheirImages_data()
    {
        QTest::addColumn<int>("kind");  // 0 PE32, 1 PE32+, 2 NE
        QTest::newRow("pe32") << 0;
        QTest::newRow("pe32+") << 1;
        QTest::newRow("ne") << 2;
    }
    void executableGroupsGiveTheirImages()
    {
        QFETCH(int, kind);
        IconGroups groups;
        const QRgb colours[3] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        for (QRgb c : colours)
            groups.push_back({icoImage(solidImage(16, 16, qRgb(9, 9, 9)), 8), icoImage(solidImage(32, 32, c), 24)});
        QByteArray exe = kind == 2 ? makeNe(groups) : makePe(groups, kind == 1);
        QString path = write(QStringLiteral("icons.exe"), exe);
        for (int i = 0; i < 3; ++i) {
            HICON h = ExtractIconA(0, nativePath(path), i);
            QVERIFY(h != 0);
            Surface s(QSize(32, 32));
            QVERIFY(DrawIconEx(s, 0, 0, h, 32, 32, 0, 0, DI_NORMAL));
            QCOMPARE(*s.pixel(10, 10), colours[i] & 0xFFFFFF);  // the 32 x 32 entry was chosen
            QVERIFY(DestroyIcon(h));
        }
        // Index 3 is one past the three groups and yields a null handle, and destroying a handle
        // never returned must fail.
        QCOMPARE(ExtractIconA(0, nativePath(path), 3), HICON(0));
        QVERIFY(!DestroyIcon(12345));
    }

    void drawingFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QRgb>("opaquePixel");
        QTest::addColumn<QRgb>("maskedPixel");
        // The flags select the mask (1), the image (2) or both (3); through the mask, masked
        // pixels keep the magenta surface, while the image alone shows its black right half.
        QTest::newRow("mask alone") << 1 << QRgb(0x000000) << QRgb(0xFFFFFF);
        QTest::newRow("image alone") << 2 << QRgb(0xFF0000) << QRgb(0x000000);
        QTest::newRow("image through mask") << 3 << QRgb(0xFF0000) << QRgb(0xFF00FF);
    }
    void drawingFlags()
    {
        QFETCH(int, flags);
        QFETCH(QRgb, opaquePixel);
        QFETCH(QRgb, maskedPixel);
        for (int depth : {8, 32}) {
            QString path = write(QStringLiteral("flags.ico"), makeIco({halfMasked(depth)}));
            HICON h = ExtractIconA(0, nativePath(path), 0);
            // The surface is magenta so pixels left untouched by the mask can be told from drawn
            // black or white ones.
            Surface s(QSize(64, 64), 0xFF00FF);
            // At twice the size, (10, 40) samples source (5, 20) in the red half and (50, 40)
            // samples (25, 20) in the masked half.
            QVERIFY(DrawIconEx(s, 0, 0, h, 64, 64, 0, 0, flags));  // stretched to twice the size
            QCOMPARE(*s.pixel(10, 40), opaquePixel);
            QCOMPARE(*s.pixel(50, 40), maskedPixel);
            DestroyIcon(h);
        }
    }

    void animatedCursorSteps()
    {
        QByteArray red = makeIco({icoImage(solidImage(32, 32, qRgb(255, 0, 0)), 24)}, true);
        QByteArray blue = makeIco({icoImage(solidImage(32, 32, qRgb(0, 0, 255)), 24)}, true);
        // Two frames played by the sequence 0, 1, 1, 0 with per-step rates, so the step index
        // passed to DrawIconEx follows the sequence, not the frame list.
        QString path = write(QStringLiteral("walk.ani"), makeAni({red, blue}, {0, 1, 1, 0}, {5, 5, 10, 10}));
        HICON h = ExtractIconA(0, nativePath(path), 0);
        QVERIFY(h);
        const QRgb expected[4] = {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000};
        Surface s(QSize(32, 32));
        for (int step = 0; step < 4; ++step) {
            QVERIFY(DrawIconEx(s, 0, 0, h, 32, 32, step, 0, DI_NORMAL));
            QCOMPARE(*s.pixel(5, 5), expected[step]);
        }
        // Step 4 lies past the four-step sequence, so drawing it fails.
        QVERIFY(!DrawIconEx(s, 0, 0, h, 32, 32, 4, 0, DI_NORMAL));
        DestroyIcon(h);
    }

    void aniWhoseHeaderLies()
    {
        QByteArray red = makeIco({icoImage(solidImage(32, 32, qRgb(255, 0, 0)), 24)}, true);
        // Declares 1000 steps and names frame 7 that does not exist.
        QByteArray lying = makeAni({red}, {0, 7, 0}, {}, 1000);
        QString path = write(QStringLiteral("lying.ani"), lying);
        HICON h = ExtractIconA(0, nativePath(path), 0);
        QVERIFY(h);
        Surface s(QSize(32, 32));
        // Despite the declared 1000 steps, step 1 still draws and step 2 already fails, so the
        // header's count does not make steps drawable.
        QVERIFY(DrawIconEx(s, 0, 0, h, 32, 32, 1, 0, DI_NORMAL));
        QVERIFY(!DrawIconEx(s, 0, 0, h, 32, 32, 2, 0, DI_NORMAL));
        DestroyIcon(h);
    }

    void listingShowsTheChosenEntries()
    {
        IcoImage a = icoImage(solidImage(32, 32, qRgb(1, 2, 3)), 8), b = icoImage(solidImage(48, 48, qRgb(1, 2, 3)), 4);
        QByteArray exe = makePe({{a, b}, {b}}, false);
        // The first group lists its 32 x 32 8-bit entry, the one nearest 32, not the 48 x 48 one;
        // the second group has only the 48 x 48 entry.
        auto listing = listIcons(ByteView(exe.constData(), size_t(exe.size())));
        QCOMPARE(listing.size(), size_t(2));
        QCOMPARE(listing[0].width, 32);
        QCOMPARE(listing[0].bitCount, 8);
        QCOMPARE(listing[1].width, 48);
        QByteArray ani = makeAni({makeIco({a}, true), makeIco({a}, true), makeIco({a}, true)});
        auto aniListing = listIcons(ByteView(ani.constData(), size_t(ani.size())));
        // An ANI lists as one icon whose frame count is the number of embedded cursors, here
        // three.
        QCOMPARE(aniListing.size(), size_t(1));
        QCOMPARE(aniListing[0].frames, 3);
    }

    void listingTakesSizesFromTheImages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        // Cursors taken from libraries keep the group's directory, which counts the mask in
        // the height and so says half of it.
        IcoImage cursor = icoImage(solidImage(32, 32, qRgb(1, 2, 3)), 4);
        // The directory claims 16 high while the image is 32 x 32; the listing must report the
        // image's own size.
        cursor.height = 16;
        QTest::newRow("cursor directory says 32x16") << makeIco({cursor}, true) << QSize(32, 32);
        // A directory byte cannot say more than 256.
        QByteArray big = makeIco({pngImage(solidImage(1024, 1024, qRgb(1, 2, 3)))}, true);
        // Frames of 1024 x 1024 exceed what a directory byte can express, so their size must come
        // from the decoded PNG.
        QTest::newRow("ani frame of 1024") << makeAni({big, big}) << QSize(1024, 1024);
        IcoImage wrong = icoImage(solidImage(16, 16, qRgb(1, 2, 3)), 8);
        // A directory that claims 48 x 48 for a 16 x 16 image must not override the size found in
        // the image.
        wrong.width = wrong.height = 48;
        QTest::newRow("icon directory says 48") << makeIco({wrong}) << QSize(16, 16);
    }
    void listingTakesSizesFromTheImages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        auto listing = listIcons(ByteView(bytes.constData(), size_t(bytes.size())));
        QCOMPARE(listing.size(), size_t(1));
        // Each single listed icon must also be marked readable, not merely sized.
        QVERIFY(listing[0].readable);
        QCOMPARE(QSize(listing[0].width, listing[0].height), size);
    }
};

// QTEST_MAIN provides main, creating the application object Qt's image and test code need and
// running every private slot in order.
QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
