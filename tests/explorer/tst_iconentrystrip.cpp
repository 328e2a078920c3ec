// SPDX-License-Identifier: GPL-3.0-or-later
// The sizes of the icon on view: read from the file entry by entry, listed in the strip beside
// the icon box, one drawn at its own size when chosen, and the whole group written by Extract
// with "All sizes" ticked, each stored image byte for byte.

#include "apperror.h"
#include "faults.h"
#include "filelistbox.h"
#include "fixtures.h"
#include "form1.h"
#include "iconentries.h"
#include "iconentrystrip.h"
#include "iconhandles.h"
#include "mainwindowsession.h"
#include "settingsstore.h"
#include "statuspanels.h"
#include "surfacebox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QRegularExpression>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {

// One colour per size, so that the box's pixels tell which entry is drawn (RGB, as the
// box's pixels are compared).
const QRgb k16 = 0xC80000, k32 = 0x00A000, k48 = 0x0000DC, k256 = 0xF0C800;
QImage solid(int side, QRgb colour) { return solidImage(side, side, 0xFF000000 | colour); }

// An image with its corners transparent, so that an entry drawn through its alpha shows them.
QImage cornered(int side, QRgb colour)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(colour | 0xFF000000);
    for (const QPoint p : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
        img.setPixel(p, 0);
    return img;
}

// A group of 16, 32 and 48 pixel bitmaps of three depths and a 256 pixel PNG.
std::vector<IcoImage> fourSizes()
{
    // The 16-pixel bitmap's corner masked, its colour black there as icons store it.
    QImage mask(16, 16, QImage::Format_Grayscale8);
    mask.fill(0);
    mask.setPixel(0, 0, 255);
    QImage small = solid(16, k16);
    small.setPixel(0, 0, 0xFF000000);
    return {icoImage(small, 4, &mask), icoImage(solid(32, k32), 8),
            icoImage(cornered(48, k48), 32), pngImage(cornered(256, k256))};
}

const QStringList kLabels{"16x16, 4-bit", "32x32, 8-bit", "48x48, 32-bit", "256x256, 32-bit PNG"};

// A file of each kind that holds icon groups; the four sizes are its icon iconOf(kind).
QByteArray container(const QString& kind)
{
    const IcoImage single = icoImage(solidImage(32, 32, qRgb(1, 1, 1)), 8);
    if (kind == "ico")
        return makeIco(fourSizes());
    if (kind == "cur")
        return makeIco(fourSizes(), true);
    if (kind == "pe32")
        return makePe({{single}, fourSizes()}, false);
    if (kind == "pe32+")
        return makePe({fourSizes()}, true);
    return makeNe({{single}, fourSizes()});
}
int iconOf(const QString& kind) { return kind == "pe32" || kind == "ne" ? 1 : 0; }
// Named as such files are, so that the list shows them and the browser takes them.
QString nameOf(const QString& kind)
{
    return kind == "ico" ? "four.ico" : kind == "cur" ? "four.cur" : kind == "pe32" ? "four.dll"
           : kind == "pe32+"                          ? "four64.exe"
                                                      : "four16.exe";
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The directory of an ICO file as written: each entry's width, height and bit count fields
// and its image's bytes, read at the offsets the directory gives.
struct StoredEntry {
    int width, height, bitCount;
    QByteArray image;
};
std::vector<StoredEntry> storedEntries(const QByteArray& ico)
{
    auto u16 = [&](int at) { return int(uchar(ico[at])) | int(uchar(ico[at + 1])) << 8; };
    auto u32 = [&](int at) { return qsizetype(uint(u16(at)) | uint(u16(at + 2)) << 16); };
    std::vector<StoredEntry> out;
    if (ico.size() < 6 || u16(0) != 0 || u16(2) != 1)
        return out;
    for (int i = 0; i < u16(4) && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const int at = 6 + 16 * i;
        out.push_back({uchar(ico[at]), uchar(ico[at + 1]), u16(at + 6), ico.mid(u32(at + 12), u32(at + 8))});
    }
    return out;
}

// The group as the fixture stored it: what a faithful ICO file holds.
void compareWithFourSizes(const QByteArray& ico)
{
    const std::vector<IcoImage> images = fourSizes();
    const std::vector<StoredEntry> stored = storedEntries(ico);
    QCOMPARE(stored.size(), images.size());
    for (size_t k = 0; k < images.size(); ++k) {
        QCOMPARE(stored[k].width, images[k].width % 256);  // 0 stands for 256
        QCOMPARE(stored[k].height, images[k].height % 256);
        QCOMPARE(stored[k].bitCount, images[k].bitCount);
        QCOMPARE(stored[k].image, images[k].data);
    }
    QCOMPARE(ico.size(), 6 + 16 * 4 + [&] {
        qsizetype n = 0;
        for (const IcoImage& i : images)
            n += i.data.size();
        return n;
    }());
}

}  // namespace

class TestIconEntryStrip : public QObject, protected MainWindowSession {
    Q_OBJECT

    IconEntryStrip* strip() const { return form->findChild<IconEntryStrip*>("entrystrip"); }
    QComboBox* list() const { return form->findChild<QComboBox*>("entrylist"); }
    QCheckBox* allSizes() const { return form->findChild<QCheckBox*>("allsizes"); }
    QRgb boxPixel(int x, int y) const { return *form->dllpicbox->surface().pixel(x, y) & 0xFFFFFF; }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->itemText(i);
        return out;
    }
    QStringList leftovers() const
    {
        return QDir(env->folder()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    }

private slots:
    void init() { beginSession(); }
    void cleanup()
    {
        endSession();
        QCOMPARE(liveIconHandles(), 0);
    }

    void containers_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"ico", "cur", "pe32", "pe32+", "ne"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Read without a window: the rows, one entry decoded, the group as an ICO file.
    void readsEveryEntry_data() { containers_data(); }
    void readsEveryEntry()
    {
        QFETCH(QString, kind);
        env->touch(nameOf(kind), container(kind));
        const QString path = env->path(nameOf(kind));
        const int icon = iconOf(kind);
        const std::vector<IconEntryRow> rows = iconEntryRows(path, icon);
        QStringList labels;
        for (const IconEntryRow& r : rows)
            labels << r.label;
        QCOMPARE(labels, kLabels);
        QCOMPARE(rows[3].size, QSize(256, 256));
        QCOMPARE(rows[3].details, "PNG, " + QLocale(QLocale::English).toString(fourSizes()[3].data.size()) + " bytes");
        QVERIFY(rows[0].details.startsWith("BMP, "));

        const IconImage big = iconEntryImage(path, icon, 3);
        QCOMPARE(big.color.size(), QSize(256, 256));
        QCOMPARE(big.color.pixel(128, 128) & 0xFFFFFF, k256);
        QCOMPARE(qAlpha(big.color.pixel(0, 0)), 0);
        const IconImage small = iconEntryImage(path, icon, 0);
        QCOMPARE(small.color.size(), QSize(16, 16));
        QCOMPARE(small.color.pixel(8, 8) & 0xFFFFFF, k16);
        QVERIFY(small.mask.pixelColor(0, 0).red() != 0);
        QCOMPARE(small.mask.pixelColor(8, 8).red(), 0);

        // A cursor's hotspots give way to an icon's planes and depths: the images stay as stored.
        compareWithFourSizes(iconGroupFile(path, icon));
        if (kind == "ico")
            QCOMPARE(iconGroupFile(path, icon), contents(path));  // the file itself, unchanged
    }

    void failuresCarryTheClassicNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // empty: no such file
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("number");
        QTest::newRow("no such file") << "gone.ico" << QByteArray() << 0 << 0 << 53;
        QTest::newRow("not an icon file") << "pic.bmp" << makeBmp(solid(8, k16), 24) << 0 << 0 << 481;
        QTest::newRow("icon past the last") << "four.ico" << makeIco(fourSizes()) << 1 << 0 << 481;
        QTest::newRow("entry past the last") << "four.ico" << makeIco(fourSizes()) << 0 << 4 << 481;
        QTest::newRow("entry before the first") << "four.ico" << makeIco(fourSizes()) << 0 << -1 << 481;
        QByteArray cut = makeIco(fourSizes());
        cut.truncate(6 + 16 * 4 + 10);  // the directory whole, the images gone
        QTest::newRow("images cut off") << "cut.ico" << cut << 0 << 0 << 481;
    }
    void failuresCarryTheClassicNumbers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, icon);
        QFETCH(int, entry);
        QFETCH(int, number);
        if (!bytes.isEmpty())
            env->touch(name, bytes);
        const QString path = env->path(name);
        auto numberOf = [](const auto& call) {
            try {
                call();
            } catch (const AppError& e) {
                return e.number();
            }
            return 0;
        };
        QCOMPARE(numberOf([&] { iconEntryImage(path, icon, entry); }), number);
        if (entry == 0) {
            QCOMPARE(numberOf([&] { iconGroupFile(path, icon); }), number);
            QVERIFY(iconEntryRows(path, icon).empty());
        }
    }

    // A group with one damaged image lists and writes the others.
    void damagedEntryIsLeftOut()
    {
        std::vector<IcoImage> images = fourSizes();
        images[1].data.truncate(12);  // the 32-pixel DIB cut inside its header
        env->touch("three.ico", makeIco(images));
        const QString path = env->path("three.ico");
        QStringList labels;
        for (const IconEntryRow& r : iconEntryRows(path, 0))
            labels << r.label;
        QCOMPARE(labels, (QStringList{kLabels[0], kLabels[2], kLabels[3]}));
        const std::vector<StoredEntry> stored = storedEntries(iconGroupFile(path, 0));
        QCOMPARE(stored.size(), size_t(3));
        QCOMPARE(stored[2].image, images[3].data);
    }

    void entryPlacement_data()
    {
        QTest::addColumn<QSize>("entry");
        QTest::addColumn<QSize>("inner");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("fits: own size, centred") << QSize(16, 16) << QSize(100, 100) << QRect(42, 42, 16, 16);
        QTest::newRow("fits exactly") << QSize(256, 256) << QSize(256, 256) << QRect(0, 0, 256, 256);
        QTest::newRow("larger: scaled down") << QSize(256, 256) << QSize(128, 140) << QRect(0, 6, 128, 128);
        QTest::newRow("wide entry") << QSize(64, 32) << QSize(32, 32) << QRect(0, 8, 32, 16);
        QTest::newRow("odd room") << QSize(32, 32) << QSize(37, 37) << QRect(2, 2, 32, 32);
        QTest::newRow("a sliver stays a pixel") << QSize(256, 1) << QSize(16, 16) << QRect(0, 7, 16, 1);
        QTest::newRow("no box") << QSize(16, 16) << QSize(0, 0) << QRect();
    }
    void entryPlacement()
    {
        QFETCH(QSize, entry);
        QFETCH(QSize, inner);
        QFETCH(QRect, expected);
        QCOMPARE(fern::entryPlacement(entry, inner), expected);
    }

    // The strip beside the box lists the icon on view and follows the steps.
    void stripFollowsTheIconOnView()
    {
        env->touch("two.dll", container("pe32"));
        env->touch("pic.bmp", makeBmp(solid(8, k16), 24));
        start();
        QVERIFY(strip() && list() && allSizes());
        QVERIFY(!strip()->isVisible());
        click("two.dll");
        QVERIFY(strip()->isVisible());
        QCOMPARE(listed(), QStringList{"32x32, 8-bit"});
        button("Command1(1)")->click();
        QCOMPARE(listed(), kLabels);
        QCOMPARE(list()->itemData(3, Qt::ToolTipRole).toString(),
                 kLabels[3] + " (" + iconEntryRows(env->path("two.dll"), 1)[3].details + ')');
        QCOMPARE(list()->currentIndex(), -1);
        QCOMPARE(list()->placeholderText(), QStringLiteral("4 sizes"));
        // A preview area about square, as at 1024 x 768, leaves no room beside the box: the
        // strip is a row over the box's lower edge, in front of it.
        const QRect box = form->dllpicbox->geometry(), at = strip()->geometry();
        QCOMPARE(at.left(), box.left());
        QCOMPARE(at.width(), box.width());
        QVERIFY(qAbs(at.bottom() - box.bottom()) <= 1);
        QVERIFY(at.height() < box.height() / 2);
        QVERIFY(strip()->isAncestorOf(form->centralWidget()->childAt(at.topLeft() + QPoint(3, 3))));
        QCOMPARE(strip()->chosen(), -1);
        button("Command1(0)")->click();
        QCOMPARE(listed(), QStringList{"32x32, 8-bit"});
        QCOMPARE(list()->placeholderText(), QStringLiteral("1 size"));
        // Another pick that is no icon takes the strip away with the box.
        click("pic.bmp");
        QVERIFY(!strip()->isVisible());
        click("two.dll");
        QVERIFY(strip()->isVisible());
    }

    void noStripWhereNoSizesAreBrowsed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("slideShow");
        QTest::newRow("picture") << "pic.bmp" << makeBmp(solid(8, k16), 24) << false;
        QTest::newRow("animated cursor")
            << "walk.ani" << makeAni({makeIco(fourSizes(), true), makeIco(fourSizes(), true)}) << false;
        QTest::newRow("icon during a slide show") << "four.ico" << makeIco(fourSizes()) << true;
    }
    void noStripWhereNoSizesAreBrowsed()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, slideShow);
        env->touch("four.ico", makeIco(fourSizes()));
        env->touch(name, bytes);
        start();
        click("four.ico");
        QVERIFY(strip()->isVisible());
        if (slideShow) {
            form->autoBtn->setText("Play");
            form->File1_Click();
            QVERIFY(form->dllpicbox->isVisible());
            form->autoBtn->setText("Auto");
        } else {
            click(name);
        }
        QVERIFY(!strip()->isVisible());
    }

    // Each chosen entry is drawn pixel for pixel at its own size, centred over the mask colour
    // in the part of the box the strip leaves free, where it fits; a larger one is scaled
    // down into that part. A 1024 x 768 screen makes a box of about 150 pixels with the strip
    // over its foot; a 2560 x 1600 one a box that holds 256 pixels.
    void choosingAnEntryShowsItAtItsSize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("row");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("side");  // 0: scaled down to the free part
        QTest::newRow("256 on a large screen") << QSize(2560, 1600) << 3 << k256 << 256;
        QTest::newRow("16 on a large screen") << QSize(2560, 1600) << 0 << k16 << 16;
        QTest::newRow("48 beside the strip") << QSize(1024, 768) << 2 << k48 << 48;
        QTest::newRow("256 scaled into a small box") << QSize(1024, 768) << 3 << k256 << 0;
    }
    void choosingAnEntryShowsItAtItsSize()
    {
        QFETCH(QSize, screen);
        QFETCH(int, row);
        QFETCH(QRgb, colour);
        QFETCH(int, side);
        setScreenMetrics({screen.width(), screen.height(), 96.0});
        env->touch("four.ico", makeIco(fourSizes()));
        start();
        click("four.ico");
        QCOMPARE(boxPixel(1, 1), k32);  // the design's drawing: the 32 x 32 entry over the whole box
        strip()->choose(row);
        QVERIFY(dialogs->boxes.isEmpty());
        QCOMPARE(strip()->chosen(), row);

        // The part of the box the strip leaves free.
        const QSize inner = form->dllpicbox->innerSize();
        const QPoint boxOrigin =
            form->dllpicbox->mapTo(form->centralWidget(), form->dllpicbox->contentsRect().topLeft());
        const QRect stripInBox = strip()->geometry().translated(-boxOrigin);
        QRect room(QPoint(0, 0), inner);
        if (room.intersects(stripInBox))
            room.setBottom(stripInBox.top() - 1);
        QVERIFY2(side == 0 || (room.width() >= side && room.height() >= side),
                 qPrintable(QStringLiteral("room %1 x %2").arg(room.width()).arg(room.height())));

        // Where the entry's colour is, and that nothing but the mask colour is elsewhere.
        const QRgb mask = form->dllpicbox->surface().backColor & 0xFFFFFF;
        QRect drawn;
        int strays = 0;
        for (int y = 0; y < inner.height(); ++y)
            for (int x = 0; x < inner.width(); ++x) {
                const QRgb p = boxPixel(x, y);
                if (p == colour)
                    drawn |= QRect(x, y, 1, 1);
                else if (p != mask)
                    ++strays;
            }
        if (side > 0) {
            QCOMPARE(drawn.size(), QSize(side, side));
            QCOMPARE(strays, 0);  // pixel for pixel: no blend anywhere
            QCOMPARE(boxPixel(drawn.left(), drawn.top()), mask);  // its transparent corner
        } else {
            QCOMPARE(drawn.height(), room.height());
            QVERIFY(drawn.width() >= room.height() - 1 && drawn.width() <= room.height() + 1);
        }
        QVERIFY(room.contains(drawn));
        QVERIFY(qAbs((drawn.left() - room.left()) - (room.right() - drawn.right())) <= 1);
        QVERIFY(qAbs((drawn.top() - room.top()) - (room.bottom() - drawn.bottom())) <= 1);

        // A click on the box shows the icon from the start again, no entry chosen.
        form->dllpicbox_Click();
        QCOMPARE(strip()->chosen(), -1);
        QCOMPARE(boxPixel(1, 1), k32);
    }

    void choosingAnEntryOfAChangedFileIsReported()
    {
        env->touch("four.ico", makeIco(fourSizes()));
        start();
        click("four.ico");
        env->touch("four.ico", makeIco({fourSizes()[0]}));  // rewritten with one entry
        strip()->choose(3);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Icon File Error"));
        QCOMPARE(dialogs->boxes[0].text,
                 QStringLiteral("An Error has occurred.\rNumber :481\rDescription: Invalid picture"));
    }

    // Extract with "All sizes": the save dialog and message of the design, the group in the
    // file byte for byte; unticked, the design's one 32 x 32 image.
    void extractAllSizes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ticked");
        for (const char* kind : {"ico", "pe32", "ne"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << true;
        QTest::newRow("ico, unticked") << "ico" << false;
    }
    void extractAllSizes()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ticked);
        env->touch(nameOf(kind), container(kind));
        start();
        click(nameOf(kind));
        for (int i = 0; i < iconOf(kind); ++i)
            button("Command1(1)")->click();
        QVERIFY(allSizes()->isVisible() && allSizes()->isEnabled());
        allSizes()->setChecked(ticked);
        const QString target = env->path("out.ico");
        dialogs->fileAnswers.enqueue(target);
        button("extractbtn")->click();
        QCOMPARE(dialogs->fileCalls.size(), 1);
        QCOMPARE(dialogs->fileCalls[0].filter, QStringLiteral("Window's Icon (*.ico)|*.ico"));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Icon saved to \r") + target + ".");
        QCOMPARE(dialogs->boxes[0].title, QString());
        if (ticked) {
            compareWithFourSizes(contents(target));
        } else {
            const std::vector<StoredEntry> stored = storedEntries(contents(target));
            QCOMPARE(stored.size(), size_t(1));
            QCOMPARE(stored[0].width, 32);
        }
        // As after any extraction: the file listed, icon 1 on view, the box kept ticked.
        QCOMPARE(panel("pwidth"), QStringLiteral("1"));
        QVERIFY(form->file1->listCount() == 2);
        QCOMPARE(allSizes()->isChecked(), ticked);
        QCOMPARE(leftovers(), QStringList());
    }

    // Failures are the design's "Icon Create Error" box, and nothing half written stays.
    void extractAllSizesFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("target is a folder") << "folder" << "Number :75\rDescription: Path/File access error";
        QTest::newRow("disk full") << "full" << "Number :61\rDescription: Disk full";
        QTest::newRow("source gone") << "gone" << "Number :53\rDescription: File not found";
    }
    void extractAllSizesFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        env->touch("four.ico", makeIco(fourSizes()));
        const QString target = env->path("out.ico");
        if (fault == "folder")
            QDir(env->folder()).mkdir("out.ico");
        start();
        click("four.ico");
        allSizes()->setChecked(true);
        if (fault == "gone")
            QFile::remove(env->path("four.ico"));
        dialogs->fileAnswers.enqueue(target);
        {
            std::optional<FileSizeLimit> full;
            if (fault == "full")
                full.emplace(1000);  // the group's file is about 20 times that
            button("extractbtn")->click();
        }
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].title, QStringLiteral("Icon Create Error"));
        QCOMPARE(dialogs->boxes[0].text, "An Error has occurred.\r" + text);
        QCOMPARE(QFileInfo(target).isDir(), fault == "folder");
        QCOMPARE(QFileInfo::exists(target), fault == "folder");
        QCOMPARE(leftovers(), QStringList());
    }

    // "All sizes" is for icon files: a bitmap extraction draws as the design does.
    void bitmapExtractionIgnoresAllSizes()
    {
        writesetting("extractbmp", "1");
        env->touch("four.ico", makeIco(fourSizes()));
        start();
        click("four.ico");
        QVERIFY(!allSizes()->isEnabled());
        allSizes()->setChecked(true);
        dialogs->fileAnswers.enqueue(env->path("out.bmp"));
        button("extractbtn")->click();
        QCOMPARE(dialogs->fileCalls[0].filter, QStringLiteral("Window's Bitmap (*.bmp)|*.bmp"));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].text,
                 QStringLiteral("Icon, image and mask saved to \r") + env->path("out.bmp") + ".");
        QVERIFY(contents(env->path("out.bmp")).startsWith("BM"));
    }
};

QTEST_MAIN(TestIconEntryStrip)
#include "tst_iconentrystrip.moc"
