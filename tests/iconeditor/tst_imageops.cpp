// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-image operations on the image model alone: nudge, flip, the thirteen raster
// operations of the Special menu and the mask colour change. Expected images are worked out
// here pixel by pixel from the rules, never by the code under test.

#include "imagelist.h"
#include "imagemodel.h"
#include "maskchange.h"
#include "nudgeflip.h"
#include "bufferrops.h"

#include <QtTest>
#include <algorithm>
#include <functional>

using namespace fern;
using namespace fern::editor;

namespace {
constexpr QRgb kMagenta = 0xFF00FF;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;

using Formula = std::function<uint32_t(uint32_t s, uint32_t d, uint32_t p)>;

// A different colour in every pixel, with all 24 bits in play, so a wrong source pixel or a
// bit-wise slip shows.
QRgb mixed(int x, int y, uint32_t salt)
{
    uint32_t v = uint32_t(x * 73 + y * 151 + 17) * 2654435761u ^ salt;
    v ^= v >> 13;
    return (v * 40503u) & 0xFFFFFF;
}

QImage mixedImage(uint32_t salt)
{
    QImage img(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            img.setPixel(x, y, 0xFF000000u | mixed(x, y, salt));
    return img;
}

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// A model whose image is `img`, shown on the canvas and kept as the stored picture.
void load(ImageModel& m, const QImage& img)
{
    m.image.setImage(img);
    m.picture = img.copy();
    m.redrawpic();
}

bool same(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// The image model's canvas shows every image pixel as a whole 8 x 8 cell.
bool canvasShowsImage(const ImageModel& m)
{
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (at(m.canvas.image(), x, y) != at(m.image.image(), x / 8, y / 8))
                return false;
    return true;
}
}  // namespace

class TestImageOps : public QObject {
    Q_OBJECT

private slots:
    void nudgeRepeatsTheEdgeLine_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("times");
        QTest::addColumn<QPoint>("step");  // where each image pixel takes its colour from
        QTest::newRow("left once") << "nleft" << 1 << QPoint(1, 0);
        QTest::newRow("left four times") << "nleft" << 4 << QPoint(1, 0);
        QTest::newRow("right four times") << "nright" << 4 << QPoint(-1, 0);
        QTest::newRow("up four times") << "nup" << 4 << QPoint(0, 1);
        QTest::newRow("down four times") << "ndown" << 4 << QPoint(0, -1);
        QTest::newRow("left 40 times: the last column everywhere") << "nleft" << 40 << QPoint(1, 0);
    }
    void nudgeRepeatsTheEdgeLine()
    {
        QFETCH(QString, key);
        QFETCH(int, times);
        QFETCH(QPoint, step);
        ImageModel m(kMagenta);
        const QImage original = mixedImage(1);
        load(m, original);
        QImage before;
        for (int n = 0; n < times; ++n) {
            before = m.image.image().copy();
            nudge(m, *arrowForKey(key));
        }
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Each nudge moves the image one pixel; the edge line is repeated into the
                // uncovered one, so the source is clamped to the image.
                const int sx = std::clamp(x + times * step.x(), 0, 31);
                const int sy = std::clamp(y + times * step.y(), 0, 31);
                QCOMPARE(at(m.image.image(), x, y), at(original, sx, sy));
            }
        // The undo picture is the image before the last nudge; the result is stored and shown.
        QVERIFY(same(m.undo.image(), before));
        QVERIFY(same(m.picture, m.image.image()));
        QVERIFY(canvasShowsImage(m));
    }

    void fourLeftNudgesFillTheLastColumns()
    {
        ImageModel m(kMagenta);
        const QImage original = mixedImage(2);
        load(m, original);
        for (int n = 0; n < 4; ++n)
            nudge(m, Arrow::Left);
        // What was column 31 before the first nudge fills columns 27 to 31.
        for (int x = 27; x <= 31; ++x)
            for (int y = 0; y < 32; ++y)
                QCOMPARE(at(m.image.image(), x, y), at(original, 31, y));
        QCOMPARE(at(m.image.image(), 26, 5), at(original, 30, 5));
        QCOMPARE(at(m.image.image(), 0, 5), at(original, 4, 5));
    }

    void nudgeRepeatsTheCurrentEdgeNotAnOlderPicture()
    {
        // The stored picture may be older than the image (a fill leaves it so); the edge
        // line still comes from the image as it is.
        ImageModel m(kMagenta);
        load(m, mixedImage(3));
        const QImage now = mixedImage(4);
        m.image.setImage(now);
        nudge(m, Arrow::Right);
        for (int y = 0; y < 32; ++y) {
            QCOMPARE(at(m.image.image(), 0, y), at(now, 0, y));
            QCOMPARE(at(m.image.image(), 1, y), at(now, 0, y));
        }
    }

    void flipMirrorsAndTwiceGivesTheImageBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("nleft") << "nleft" << true;
        QTest::newRow("nright") << "nright" << true;
        QTest::newRow("nup") << "nup" << false;
        QTest::newRow("ndown") << "ndown" << false;
    }
    void flipMirrorsAndTwiceGivesTheImageBack()
    {
        QFETCH(QString, key);
        QFETCH(bool, horizontal);
        ImageModel m(kMagenta);
        const QImage original = mixedImage(5);
        load(m, original);
        flip(m, *arrowForKey(key));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(at(m.image.image(), x, y), horizontal ? at(original, 31 - x, y) : at(original, x, 31 - y));
        QVERIFY(canvasShowsImage(m));
        QVERIFY(same(m.picture, m.image.image()));
        // The undo picture holds the image before the flip: undoing gives it back.
        QVERIFY(same(m.undo.image(), original));
        const QImage flipped = m.image.image().copy();
        flip(m, *arrowForKey(key));
        QVERIFY(same(m.image.image(), original));
        QVERIFY(same(m.undo.image(), flipped));
    }

    void unknownArrowKey() { QVERIFY(!arrowForKey(QStringLiteral("nowhere"))); }

    void specialOperationMatchesItsFormula_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<uint>("code");
        QTest::addColumn<Formula>("formula");
        const auto row = [](int item, const char* caption, uint32_t code, Formula f) {
            QTest::newRow(caption) << item << QString::fromLatin1(caption) << uint(code) << f;
        };
        row(1, "&1   DstInvert", 0x550009, [](uint32_t, uint32_t d, uint32_t) { return ~d; });
        row(2, "&2   MergeCopy", 0xC000CA, [](uint32_t s, uint32_t, uint32_t p) { return s & p; });
        row(3, "&3   MergePaint", 0xBB0226, [](uint32_t s, uint32_t d, uint32_t) { return ~s | d; });
        row(4, "&4   NotSrcCopy", 0x330008, [](uint32_t s, uint32_t, uint32_t) { return ~s; });
        row(5, "&5   NotSrcErace", 0x1100A6, [](uint32_t s, uint32_t d, uint32_t) { return ~(s | d); });
        row(6, "&6   PatCopy", 0xF00021, [](uint32_t, uint32_t, uint32_t p) { return p; });
        row(7, "&7   PatInvert", 0x5A0049, [](uint32_t, uint32_t d, uint32_t p) { return p ^ d; });
        row(8, "&8   PatPaint", 0xFB0A09, [](uint32_t s, uint32_t d, uint32_t p) { return p | ~s | d; });
        row(9, "&9   SrcAnd", 0x8800C6, [](uint32_t s, uint32_t d, uint32_t) { return s & d; });
        row(10, "1&0   SrcCopy", 0xCC0020, [](uint32_t s, uint32_t, uint32_t) { return s; });
        row(11, "11   &SrcErase", 0x440328, [](uint32_t s, uint32_t d, uint32_t) { return s & ~d; });
        row(12, "12   Src&Invert", 0x660046, [](uint32_t s, uint32_t d, uint32_t) { return s ^ d; });
        row(13, "13   Src&Paint", 0xEE0086, [](uint32_t s, uint32_t d, uint32_t) { return s | d; });
    }
    void specialOperationMatchesItsFormula()
    {
        QFETCH(int, item);
        QFETCH(QString, caption);
        QFETCH(uint, code);
        QFETCH(Formula, formula);
        const SpecialOperation& op = specialOperations()[size_t(item - 1)];
        QCOMPARE(QString::fromLatin1(op.caption), caption);
        QCOMPARE(uint(op.code), code);

        ImageModel m(kMagenta);
        const QImage d0 = mixedImage(6);
        load(m, d0);
        // The copy buffer: a copied 20 x 12 area at its top-left corner, its background
        // (the mask colour) elsewhere.
        const QImage copied = mixedImage(7);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                m.clip.setPixel(x, y, at(copied, x, y));
        const QImage buffer = m.clip.image().copy();
        const QRgb pattern = 0x3C5AA5;

        combineWithBuffer(m, op.code, pattern, FillStyle::Solid);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t expected = formula(at(buffer, x, y), at(d0, x, y), pattern) & 0xFFFFFF;
                QCOMPARE(at(m.image.image(), x, y), QRgb(expected));
            }
        QVERIFY(same(m.undo.image(), d0));
        QVERIFY(same(m.clip.image(), buffer));
        QVERIFY(same(m.picture, m.image.image()));
        QVERIFY(canvasShowsImage(m));

        // The operations accumulate: a second one works on what the first left.
        const QImage d1 = m.image.image().copy();
        combineWithBuffer(m, op.code, pattern, FillStyle::Solid);
        QCOMPARE(at(m.image.image(), 25, 20), QRgb(formula(at(buffer, 25, 20), at(d1, 25, 20), pattern) & 0xFFFFFF));
        QCOMPARE(at(m.image.image(), 3, 4), QRgb(formula(at(buffer, 3, 4), at(d1, 3, 4), pattern) & 0xFFFFFF));
    }

    void dstInvertTwiceGivesTheImageBack()
    {
        ImageModel m(kMagenta);
        const QImage original = mixedImage(8);
        load(m, original);
        combineWithBuffer(m, specialOperations()[0].code, kBlack, FillStyle::Solid);
        QVERIFY(!same(m.image.image(), original));
        combineWithBuffer(m, specialOperations()[0].code, kBlack, FillStyle::Solid);
        QVERIFY(same(m.image.image(), original));
    }

    void srcCopyOfAnEmptyBufferGivesItsBackground()
    {
        ImageModel m(kMagenta);
        load(m, mixedImage(9));
        combineWithBuffer(m, specialOperations()[9].code, kBlack, FillStyle::Solid);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(at(m.image.image(), x, y), kMagenta);
    }

    void srcAndWithAWhiteBufferKeepsTheImage()
    {
        ImageModel m(kMagenta);
        const QImage original = mixedImage(10);
        load(m, original);
        m.clip.backColor = kWhite;
        m.clip.clear();
        combineWithBuffer(m, specialOperations()[8].code, kBlack, FillStyle::Solid);
        QVERIFY(same(m.image.image(), original));
    }

    void hollowFillStyleGivesNoPattern_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("changes");
        // The pattern items have nothing to paint with a hollow brush; the others do not
        // use the pattern and work as ever.
        QTest::newRow("MergeCopy") << 2 << false;
        QTest::newRow("PatCopy") << 6 << false;
        QTest::newRow("PatInvert") << 7 << false;
        QTest::newRow("PatPaint") << 8 << false;
        QTest::newRow("DstInvert") << 1 << true;
        QTest::newRow("SrcInvert") << 12 << true;
    }
    void hollowFillStyleGivesNoPattern()
    {
        QFETCH(int, item);
        QFETCH(bool, changes);
        ImageModel m(kMagenta);
        const QImage original = mixedImage(11);
        load(m, original);
        for (int i = 0; i < 32; ++i)
            m.clip.setPixel(i, i, 0x123456);
        combineWithBuffer(m, specialOperations()[size_t(item - 1)].code, 0x00FF00, FillStyle::Transparent);
        QCOMPARE(!same(m.image.image(), original), changes);
        // The undo picture is taken all the same.
        QVERIFY(same(m.undo.image(), original));
    }

    void maskChangeSwapsTheOldMaskColourOnly()
    {
        ImageModel m(kMagenta);
        QImage img = mixedImage(12);
        for (int i = 0; i < 32; ++i) {
            img.setPixel(i, 3, 0xFF000000u | kMagenta);
            img.setPixel(7, i, 0xFF000000u | kMagenta);
        }
        img.setPixel(0, 0, 0xFF000000u | kBlack);
        load(m, img);
        m.clip.setPixel(1, 1, 0x0000FF);
        const QImage clipBefore = m.clip.image().copy();

        changeMaskColour(m, kBlack);
        QCOMPARE(m.maskColour(), kBlack);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(at(m.image.image(), x, y), at(img, x, y) == kMagenta ? kBlack : at(img, x, y));
        QVERIFY(same(m.undo.image(), img));
        QVERIFY(same(m.picture, m.image.image()));
        QVERIFY(canvasShowsImage(m));
        QCOMPARE(m.imageList.count(), 0);
        // The backgrounds keep their colour; the copy buffer is not touched.
        for (const Surface* s : {&m.canvas, &m.image, &m.undo, &m.clip})
            QCOMPARE(s->backColor, kMagenta);
        QVERIFY(same(m.clip.image(), clipBefore));

        // An icon made with the new mask colour is transparent exactly where the image is
        // black, the old light magenta included.
        ImageList list;
        list.maskColor = int64_t(m.maskColour());
        list.add(m.image.image());
        const IconImage icon = list.extractIcon(1);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool black = at(m.image.image(), x, y) == kBlack;
                QCOMPARE(qGray(icon.mask.pixel(x, y)) == 255, black);
            }
        QCOMPARE(qGray(icon.mask.pixel(7, 10)), 255);
        QCOMPARE(qGray(icon.mask.pixel(0, 0)), 255);
    }

    void maskChangeMatchesTheColourExactly()
    {
        ImageModel m(kMagenta);
        QImage img = mixedImage(13);
        img.setPixel(4, 4, 0xFF000000u | 0xFF00FE);  // one bit off: not the mask colour
        load(m, img);
        changeMaskColour(m, 0x00FF00);
        QCOMPARE(at(m.image.image(), 4, 4), QRgb(0xFF00FE));
        QCOMPARE(m.maskColour(), QRgb(0x00FF00));
    }
};

QTEST_MAIN(TestImageOps)
#include "tst_imageops.moc"
