// SPDX-License-Identifier: GPL-3.0-or-later
// BMP files decoded for a preview: only the pixels the preview shows are read, yet each one
// must be the pixel the whole decode has at the same place. Output pixel (i, j) of a w x h
// preview of a W x H bitmap is source pixel (floor((2i + 1) W / 2w), floor((2j + 1) H / 2h)).

#include "apperror.h"
#include "fixtures.h"
#include "picture.h"
#include "thumbnail.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {

// A deterministic generator, so that a failing case fails the same way every run.
struct Noise {
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return int(next() % uint32_t(n)); }
};

// Noise of `colours` distinct opaque colours, with runs so that RLE has repeats to pack.
QImage noiseImage(int w, int h, int colours, uint32_t seed)
{
    Noise n{seed};
    std::vector<QRgb> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(qRgb(n.below(256), n.below(256), n.below(256)));
    QImage img(w, h, QImage::Format_ARGB32);
    QRgb c = palette[0];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (n.below(2))
                c = palette[size_t(n.below(colours))];
            img.setPixel(x, y, c);
        }
    return img;
}

// Alpha: random throughout, zero throughout, or zero except one pixel at `lone`.
enum class Alpha { Random, None, Lone };
QImage withAlpha(QImage img, Alpha alpha, QPoint lone = QPoint())
{
    Noise n{7};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int a = alpha == Alpha::Random ? n.below(256) : (alpha == Alpha::Lone && QPoint(x, y) == lone ? 200 : 0);
            img.setPixel(x, y, (img.pixel(x, y) & 0xFFFFFF) | (uint32_t(a) << 24));
        }
    return img;
}

// A BMP of run-length data written op by op: encoded runs, absolute runs (odd lengths need
// their padding), deltas that skip pixels and rows, and an end of bitmap before the last rows,
// so that walking the runs is tested in every way a writer may use them.
QByteArray rleBmp(int w, int h, bool four, uint32_t seed)
{
    Noise n{seed};
    QByteArray data;
    int y = 0;
    for (; y < h - 2; ++y) {
        int x = 0;
        while (x < w) {
            const int left = w - x;
            switch (n.below(4)) {
            case 0: {  // encoded
                const int count = 1 + n.below(std::min(left, 9));
                put8(data, count);
                put8(data, n.below(256));
                x += count;
                break;
            }
            case 1: {  // absolute, at least 3
                if (left < 3)
                    continue;
                const int count = 3 + n.below(std::min(left - 2, 8));
                put8(data, 0);
                put8(data, count);
                const int bytes = four ? (count + 1) / 2 : count;
                for (int k = 0; k < bytes; ++k)
                    put8(data, n.below(256));
                if (bytes & 1)
                    put8(data, 0);
                x += count;
                break;
            }
            case 2: {  // delta along the row
                const int dx = n.below(std::min(left, 4)) + 1;
                put8(data, 0);
                put8(data, 2);
                put8(data, dx);
                put8(data, 0);
                x += dx;
                break;
            }
            default:
                if (n.below(8) == 0 && y < h - 3) {  // delta down a row: ends this line
                    put8(data, 0);
                    put8(data, 2);
                    put8(data, 0);
                    put8(data, 1);
                    ++y;
                }
                x = w;  // the end of line below leaves the rest of it
            }
        }
        put8(data, 0);
        put8(data, 0);
    }
    put8(data, 0);
    put8(data, 1);  // the last rows keep colour 0

    Noise pn{seed + 1};
    const int entries = four ? 16 : 256;
    QByteArray b("BM");
    const int offBits = 14 + 40 + entries * 4;
    put32(b, uint32_t(offBits + data.size()));
    put32(b, 0);
    put32(b, uint32_t(offBits));
    put32(b, 40);
    put32(b, uint32_t(w));
    put32(b, uint32_t(h));
    put16(b, 1);
    put16(b, four ? 4 : 8);
    put32(b, four ? 2 : 1);
    put32(b, uint32_t(data.size()));
    put32(b, 0);
    put32(b, 0);
    put32(b, uint32_t(entries));
    put32(b, 0);
    for (int i = 0; i < entries; ++i)
        put32(b, uint32_t(pn.next()) & 0xFFFFFF);
    return b + data;
}

// The whole image sampled as the preview samples it.
QImage sampledLike(const QImage& full, QSize size)
{
    QImage out(size, QImage::Format_ARGB32);
    for (int j = 0; j < size.height(); ++j)
        for (int i = 0; i < size.width(); ++i)
            out.setPixel(i, j,
                         full.pixel(int((2 * i + 1) * int64_t(full.width()) / (2 * size.width())),
                                    int((2 * j + 1) * int64_t(full.height()) / (2 * size.height()))));
    return out;
}

QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("size %1 x %2, not %3 x %4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("%1 at %2, %3, not %4").arg(a.pixel(x, y), 8, 16).arg(x).arg(y).arg(b.pixel(x, y), 8, 16);
    return QString();
}

}  // namespace

class TestBmpPreview : public QObject {
    Q_OBJECT
private slots:
    void previewIsTheWholeDecodeSampled_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("source");  // null when the file's pixels differ from it (16-bit, no alpha)
        QTest::addColumn<QSize>("preview");
        QTest::addColumn<QSize>("expected");

        // 61 x 43: odd widths, so every depth pads its rows; sizes small, mid and near the whole.
        const QImage two = noiseImage(61, 43, 2, 1), sixteen = noiseImage(61, 43, 16, 2);
        const QImage many = noiseImage(61, 43, 200, 3), full = noiseImage(61, 43, 4000, 4);
        const QImage alpha = withAlpha(full, Alpha::Random);
        // Sampled pixels at 22 x 16 skip (0, 0): its alpha alone must keep the picture's.
        const QImage lone = withAlpha(full, Alpha::Lone, QPoint(0, 0));
        const QImage none = withAlpha(full, Alpha::None);
        struct Case {
            const char* name;
            QByteArray bytes;
            QImage source;
        };
        const Case cases[] = {
            {"1-bit", makeBmp(two, 1), two},
            {"4-bit", makeBmp(sixteen, 4), sixteen},
            {"8-bit", makeBmp(many, 8), many},
            {"8-bit core header", makeBmp(many, 8, DibForm::Core), many},
            {"16-bit 555", makeBmp(full, 16), QImage()},
            {"16-bit 565 bit fields", makeBmp(full, 16, DibForm::Bitfields565), QImage()},
            {"24-bit bottom-up", makeBmp(full, 24), full},
            {"24-bit top-down", makeBmp(full, 24, DibForm::TopDown), full},
            {"32-bit", makeBmp(full, 32), full},
            {"32-bit alpha bit fields", makeBmp(alpha, 32, DibForm::V5Alpha), alpha},
            {"32-bit alpha in one unsampled pixel", makeBmp(lone, 32, DibForm::V5Alpha), lone},
            {"32-bit alpha zero throughout", makeBmp(none, 32, DibForm::V5Alpha), QImage()},
            {"RLE8 of repeats", makeBmp(many, 8, DibForm::Rle), many},
            {"RLE4 of repeats", makeBmp(sixteen, 4, DibForm::Rle), sixteen},
            {"RLE8 of every op", rleBmp(61, 43, false, 5), QImage()},
            {"RLE4 of every op", rleBmp(61, 43, true, 6), QImage()},
        };
        const std::pair<QSize, QSize> sizes[] = {{QSize(5, 5), QSize(7, 5)},
                                                 {QSize(16, 16), QSize(22, 16)},
                                                 {QSize(40, 20), QSize(40, 28)},
                                                 {QSize(60, 60), QSize(61, 43)}};
        for (const Case& c : cases)
            for (const auto& [preview, expected] : sizes)
                QTest::addRow("%s at %dx%d", c.name, preview.width(), preview.height())
                    << c.bytes << c.source << preview << expected;
    }
    void previewIsTheWholeDecodeSampled()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, source);
        QFETCH(QSize, preview);
        QFETCH(QSize, expected);
        const Picture whole = decodePicture(bytes);
        const Picture reduced = decodePicture(bytes, preview);
        QCOMPARE(whole.bitmap().size(), QSize(61, 43));
        QCOMPARE(reduced.bitmap().size(), expected);
        QCOMPARE(reduced.himetric(), whole.himetric());
        QCOMPARE(reduced.bitmap().format(), QImage::Format_ARGB32);
        const QString wrong = firstDifference(reduced.bitmap(), sampledLike(whole.bitmap(), expected));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // And the picture the file holds, in the right rows: bottom-up and top-down alike.
        if (!source.isNull()) {
            const QString off = firstDifference(reduced.bitmap(), sampledLike(source, expected));
            QVERIFY2(off.isEmpty(), qPrintable(off));
        }
    }

    void alphaFollowsEveryStoredPixel()
    {
        // The cases above compare with the whole decode; here what it decides, plainly.
        const QImage full = noiseImage(61, 43, 4000, 4);
        const QImage lone = decodePicture(makeBmp(withAlpha(full, Alpha::Lone), 32, DibForm::V5Alpha), QSize(16, 16)).bitmap();
        const QImage none = decodePicture(makeBmp(withAlpha(full, Alpha::None), 32, DibForm::V5Alpha), QSize(16, 16)).bitmap();
        QCOMPARE(qAlpha(lone.pixel(3, 3)), 0);
        QCOMPARE(qAlpha(none.pixel(3, 3)), 255);
    }

    void cutShortFailsAsInvalidPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray bmp = makeBmp(noiseImage(61, 43, 4000, 4), 24);
        QTest::newRow("pixels cut short") << bmp.left(bmp.size() - 200);
        QTest::newRow("last row missing") << bmp.left(bmp.size() - 61 * 3);
        QTest::newRow("header cut short") << bmp.left(30);
        const QByteArray paletted = makeBmp(noiseImage(61, 43, 16, 2), 4);
        QTest::newRow("4-bit pixels cut short") << paletted.left(paletted.size() - 40);
        QTest::newRow("rle with no runs at all") << rleBmp(61, 43, false, 5).left(14 + 40 + 1024);
    }
    void cutShortFailsAsInvalidPicture()
    {
        QFETCH(QByteArray, bytes);
        for (QSize preview : {QSize(), QSize(16, 16)}) {
            try {
                decodePicture(bytes, preview);
                QFAIL("no error");
            } catch (const AppError& e) {
                QCOMPARE(e.number(), 481);
            }
        }
    }

    void cutShortRunsKeepWhatWasDecoded()
    {
        // Run-length data that stops part-way shows what came before, whole or reduced alike.
        const QByteArray bytes = rleBmp(61, 43, false, 5);
        const QByteArray cut = bytes.left(14 + 40 + 1024 + (bytes.size() - 14 - 40 - 1024) / 2);
        const QImage whole = decodePicture(cut).bitmap();
        const QImage reduced = decodePicture(cut, QSize(16, 16)).bitmap();
        QVERIFY(whole != decodePicture(bytes).bitmap());
        const QString wrong = firstDifference(reduced, sampledLike(whole, QSize(22, 16)));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void previewOfAFileReadsItsRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage full = noiseImage(61, 43, 4000, 4);
        QTest::newRow("24-bit bottom-up") << makeBmp(full, 24);
        QTest::newRow("8-bit top-down") << makeBmp(noiseImage(61, 43, 200, 3), 8, DibForm::TopDown);
        QTest::newRow("32-bit alpha in one unsampled pixel")
            << makeBmp(withAlpha(full, Alpha::Lone), 32, DibForm::V5Alpha);
        QTest::newRow("32-bit alpha zero throughout") << makeBmp(withAlpha(full, Alpha::None), 32, DibForm::V5Alpha);
        QTest::newRow("RLE4 of every op") << rleBmp(61, 43, true, 6);
    }
    void previewOfAFileReadsItsRows()
    {
        // Loaded from a file, a preview reads the rows it samples rather than mapping them:
        // the same pixels as from the bytes, and a file cut short still fails.
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = writeFixture(dir.path(), "preview.bmp", bytes);
        const QString wrong = firstDifference(loadPicture(path, QSize(16, 16)).bitmap(),
                                              decodePicture(bytes, QSize(16, 16)).bitmap());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(loadPicture(path, QSize(16, 16)).himetric(), decodePicture(bytes).himetric());
        const QString cut = writeFixture(dir.path(), "cut.bmp", bytes.left(14 + 40 + 1024 + 10));
        if (bytes[30] == 0 || bytes[30] == 3) {  // uncompressed: the pixels are missing
            try {
                loadPicture(cut, QSize(16, 16));
                QFAIL("no error");
            } catch (const AppError& e) {
                QCOMPARE(e.number(), 481);
            }
        }
    }

    void thumbnailsAverageEveryRow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("size");
        const QImage full = noiseImage(161, 97, 4000, 8);
        QTest::newRow("24-bit by 5") << makeBmp(full, 24) << 30;
        QTest::newRow("24-bit by 2, rows and columns left over") << makeBmp(full, 24) << 64;
        QTest::newRow("8-bit top-down") << makeBmp(noiseImage(161, 97, 200, 9), 8, DibForm::TopDown) << 30;
        QTest::newRow("1-bit") << makeBmp(noiseImage(161, 97, 2, 10), 1) << 30;
        QTest::newRow("16-bit 565") << makeBmp(full, 16, DibForm::Bitfields565) << 30;
        QTest::newRow("32-bit alpha") << makeBmp(withAlpha(full, Alpha::Random), 32, DibForm::V5Alpha) << 30;
        QTest::newRow("32-bit alpha in one pixel") << makeBmp(withAlpha(full, Alpha::Lone, QPoint(160, 96)), 32, DibForm::V5Alpha) << 30;
        QTest::newRow("32-bit alpha zero throughout") << makeBmp(withAlpha(full, Alpha::None), 32, DibForm::V5Alpha) << 30;
        QTest::newRow("RLE8") << makeBmp(noiseImage(161, 97, 200, 9), 8, DibForm::Rle) << 30;
        QTest::newRow("RLE8 of every op") << rleBmp(61, 43, false, 5) << 16;
        QTest::newRow("RLE4 of every op") << rleBmp(61, 43, true, 6) << 16;
    }
    void thumbnailsAverageEveryRow()
    {
        // A large BMP's thumbnail is averaged as its rows are read; it must be the thumbnail
        // of the same pixels held in a PNG, which are decoded whole and then averaged.
        QFETCH(QByteArray, bytes);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString bmp = writeFixture(dir.path(), "big.bmp", bytes);
        const QString png = dir.filePath("big.png");
        QVERIFY(decodePicture(bytes).bitmap().save(png, "PNG"));
        const QImage fromBmp = makeThumbnail(bmp, size), fromPng = makeThumbnail(png, size);
        QCOMPARE(fromBmp.size(), fromPng.size());
        const QString wrong = firstDifference(fromBmp.convertToFormat(QImage::Format_ARGB32),
                                              fromPng.convertToFormat(QImage::Format_ARGB32));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString cut = writeFixture(dir.path(), "cut.bmp", bytes.left(bytes.size() - 300));
        if (bytes[30] != 1 && bytes[30] != 2)  // uncompressed: the last rows are missing
            QVERIFY_THROWS_EXCEPTION(AppError, makeThumbnail(cut, size));
    }

    void smallBitmapsDecodeWhole()
    {
        // No larger than the preview: the very image the whole decode gives.
        const QByteArray bytes = makeBmp(noiseImage(61, 43, 4000, 4), 24);
        QCOMPARE(decodePicture(bytes, QSize(61, 43)).bitmap(), decodePicture(bytes).bitmap());
        QCOMPARE(decodePicture(bytes, QSize(300, 300)).bitmap(), decodePicture(bytes).bitmap());
    }
};

QTEST_MAIN(TestBmpPreview)
#include "tst_bmppreview.moc"
