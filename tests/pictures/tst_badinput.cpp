// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile files, each made here: every reader must refuse them or read what is sound,
// without a crash, a hang, a read out of bounds or an allocation of gigabytes.

#include "apperror.h"
#include "filerows.h"
#include "fixtures.h"
#include "iconfile.h"
#include "metafixtures.h"
#include "picture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace fern;
using namespace fern::test;

namespace {
void poke32(QByteArray& b, int at, uint32_t v)
{
    if (at + 4 <= b.size())
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void poke16(QByteArray& b, int at, int v)
{
    if (at + 2 <= b.size()) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    }
}
QImage small() { return patternImage(8, 8); }
QByteArray ico8() { return makeIco({icoImage(small(), 8)}); }
}  // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("picture");     // does it load as a picture (what is sound of it)?
        QTest::addColumn<QSize>("pixels");     // the picture's size at 96 pixels per inch
        QTest::addColumn<int>("icons");        // the icons the file is counted to hold
        QTest::addColumn<QList<int>>("frames");  // per icon: the frames it decodes to, 0 for none

        QByteArray bmp = makeBmp(small(), 8);
        QTest::newRow("bmp truncated header") << bmp.left(20) << false << QSize() << 0 << QList<int>{};
        QTest::newRow("bmp truncated pixels") << bmp.left(bmp.size() - 20) << false << QSize() << 0 << QList<int>{};
        QByteArray huge = bmp;
        poke32(huge, 18, 100000);
        poke32(huge, 22, 100000);
        QTest::newRow("bmp 100000 x 100000") << huge << false << QSize() << 0 << QList<int>{};
        QByteArray zero = bmp;
        poke32(zero, 18, 0);
        QTest::newRow("bmp zero width") << zero << false << QSize() << 0 << QList<int>{};
        QByteArray depth = bmp;
        poke16(depth, 28, 7);
        QTest::newRow("bmp depth 7") << depth << false << QSize() << 0 << QList<int>{};
        QByteArray colours = bmp;
        poke32(colours, 46, 0xFFFFFFFF);
        QTest::newRow("bmp colour count lies") << colours << true << QSize(8, 8) << 0 << QList<int>{};
        QByteArray off = bmp;
        poke32(off, 10, 0xFFFFFFF0);
        QTest::newRow("bmp pixel offset past the end") << off << false << QSize() << 0 << QList<int>{};
        QByteArray rle = makeBmp(small(), 8, DibForm::Rle);
        QByteArray runaway = rle;
        // A delta escape that jumps far past the bitmap, then runs.
        runaway.insert(runaway.size() - 2, QByteArray("\x00\x02\xff\xff\x10\x05\x00\x00", 8));
        QTest::newRow("rle runs past the bitmap") << runaway << true << QSize(8, 8) << 0 << QList<int>{};
        QByteArray rleTopDown = rle;
        poke32(rleTopDown, 22, uint32_t(-8));
        QTest::newRow("rle top-down") << rleTopDown << false << QSize() << 0 << QList<int>{};
        QByteArray rleHuge = rle;
        poke32(rleHuge, 18, 30000);
        poke32(rleHuge, 22, 30000);
        QTest::newRow("rle declaring 900 megapixels") << rleHuge << false << QSize() << 0 << QList<int>{};

        QByteArray ico = ico8();
        QByteArray many = ico;
        poke16(many, 4, 65535);
        QTest::newRow("ico count 65535") << many << true << QSize(8, 8) << 1 << QList<int>{1};
        QByteArray past = ico;
        poke32(past, 18, 0xFFFFFFF0);
        QTest::newRow("ico offset overflows") << past << false << QSize() << 0 << QList<int>{};
        QByteArray bigSize = ico;
        poke32(bigSize, 14, 0x7FFFFFFF);
        QTest::newRow("ico size past the end") << bigSize << false << QSize() << 0 << QList<int>{};
        QByteArray back = ico;
        poke32(back, 18, 0);
        QTest::newRow("ico entry points at its directory") << back << false << QSize() << 0 << QList<int>{};
        QByteArray hugePng = makeIco({pngImage(small())});
        poke32(hugePng, 22 + 16, 0x00FFFFFF);  // IHDR width, big-endian bytes scrambled
        QTest::newRow("png entry claims gigapixels") << hugePng << false << QSize() << 1 << QList<int>{0};
        QByteArray zeroHeight = ico;
        poke32(zeroHeight, 22 + 8, 0);
        QTest::newRow("ico dib height 0") << zeroHeight << false << QSize() << 0 << QList<int>{};

        QByteArray frame = makeIco({icoImage(small(), 24)}, true);
        QByteArray ani = makeAni({frame, frame}, {0, 1}, {5, 5}, 1000000000);
        QTest::newRow("ani steps lie") << ani << false << QSize() << 1 << QList<int>{2};
        QByteArray aniCut = makeAni({frame, frame});
        QTest::newRow("ani cut in its frames") << aniCut.left(aniCut.size() - 30) << false << QSize() << 1 << QList<int>{1};
        QByteArray aniNoFrames = makeAni({QByteArray("garbage!")});
        QTest::newRow("ani without a readable frame") << aniNoFrames << false << QSize() << 0 << QList<int>{};
        QByteArray aniBigChunk = makeAni({frame});
        poke32(aniBigChunk, 4, 0xFFFFFFF0);
        QTest::newRow("ani riff size overflows") << aniBigChunk << false << QSize() << 1 << QList<int>{1};

        IconGroups groups{{icoImage(small(), 8)}, {icoImage(small(), 4)}};
        QByteArray pe = makePe(groups, false);
        QByteArray lfanew = pe;
        poke32(lfanew, 0x3C, 0x7FFFFFF0);
        QTest::newRow("pe header past the end") << lfanew << false << QSize() << 0 << QList<int>{};
        QByteArray sections = pe;
        poke16(sections, 0x40 + 6, 65535);
        QTest::newRow("pe 65535 sections") << sections << false << QSize() << 2 << QList<int>{1, 1};
        QByteArray loop = pe;
        // The group type's directory pointing back at the root.
        poke32(loop, 0x200 + 16 + 8 + 4, 0x80000000u);
        QTest::newRow("pe resource directory loops to its root") << loop << false << QSize() << 0 << QList<int>{};
        QByteArray entries = pe;
        poke16(entries, 0x200 + 14, 65535);
        QTest::newRow("pe root claims 65535 entries") << entries << false << QSize() << 2 << QList<int>{1, 1};
        QByteArray rsrcCut = pe.left(0x200 + 40);
        QTest::newRow("pe cut in its resources") << rsrcCut << false << QSize() << 0 << QList<int>{};

        QByteArray ne = makeNe(groups);
        QByteArray shift = ne;
        poke16(shift, 0x80, 255);
        QTest::newRow("ne alignment shift 255") << shift << false << QSize() << 0 << QList<int>{};
        QByteArray neCount = ne;
        poke16(neCount, 0x80 + 4, 65535);
        QTest::newRow("ne type count 65535") << neCount << false << QSize() << 0 << QList<int>{};

        QByteArray wmf = makePlaceableWmf(100, 50, 1000, qRgb(1, 2, 3));
        QByteArray wmfZero = wmf;
        poke32(wmfZero, 22 + 18, 0);  // first record of size 0
        // 0.1 by 0.05 inch: 9.6 by 4.8 pixels at 96 per inch, shown rounded.
        QTest::newRow("wmf record of size 0") << wmfZero << true << QSize(10, 5) << 0 << QList<int>{};
        QByteArray wmfPoly = wmf;
        // A polygon record claiming 30000 points in a few bytes.
        QByteArray poly;
        put32(poly, 5);
        put16(poly, 0x0324);
        put16(poly, 30000);
        put16(poly, 1);
        wmfPoly.insert(22 + 18, poly);
        QTest::newRow("wmf polygon count lies") << wmfPoly << true << QSize(10, 5) << 0 << QList<int>{};
        QByteArray wmfBox = wmf;
        poke16(wmfBox, 10, 0);  // right = left
        QTest::newRow("placeable box of no width") << wmfBox << false << QSize() << 0 << QList<int>{};

        QByteArray emf = makeEmf(2540, 2540, qRgb(1, 2, 3));
        QByteArray emfFrame = emf;
        poke32(emfFrame, 32, 0);
        QTest::newRow("emf empty frame") << emfFrame << false << QSize() << 0 << QList<int>{};
        QByteArray emfRec = emf;
        poke32(emfRec, 88 + 4, 4);  // record size below 8
        QTest::newRow("emf record size 4") << emfRec << true << QSize(96, 96) << 0 << QList<int>{};
        QByteArray emfCount = emf;
        QByteArray polyline;
        put32(polyline, 87);
        put32(polyline, 28);
        polyline += QByteArray(16, 0);
        put32(polyline, 0xFFFFFFFF);
        emfCount.insert(88, polyline);
        QTest::newRow("emf polyline count overflows") << emfCount << true << QSize(96, 96) << 0 << QList<int>{};

        QByteArray noise;
        quint32 seed = 12345;
        for (int i = 0; i < 4096; ++i) {
            seed = seed * 1103515245u + 12345u;
            noise.append(char(seed >> 16));
        }
        QTest::newRow("noise") << noise << false << QSize() << 0 << QList<int>{};
        QTest::newRow("MZ and noise") << QByteArray("MZ") + noise << false << QSize() << 0 << QList<int>{};
        QTest::newRow("RIFF ACON and noise") << QByteArray("RIFF\xff\xff\xff\x7f" "ACON", 12) + noise << false << QSize() << 0 << QList<int>{};
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, picture);
        QFETCH(QSize, pixels);
        QFETCH(int, icons);
        QFETCH(QList<int>, frames);
        bool loaded = false;
        try {
            Picture p = decodePicture(bytes, QSize(64, 64));
            loaded = true;
            QCOMPARE(p.pixelSize(96.0), pixels);
            const QImage drawn = p.render(QSize(64, 64), 0xFFFFFF);  // playing or drawing it must be safe too
            QCOMPARE(drawn.size(), QSize(64, 64));
        } catch (const AppError& e) {
            QCOMPARE(e.number(), 481);
        }
        QCOMPARE(loaded, picture);

        ByteView v(bytes.constData(), size_t(bytes.size()));
        QCOMPARE(iconCountOf(v), icons);
        QList<int> decoded;
        for (int i = 0; i < icons; ++i) {
            const std::optional<Icon> icon = iconOf(v, i);
            decoded << (icon ? int(icon->frames.size()) : 0);
            if (!icon)
                continue;
            for (const IconImage& f : icon->frames)
                QCOMPARE(f.color.size(), QSize(8, 8));  // every fixture's image is 8 x 8
            for (int step : icon->sequence)  // a step names a frame that is there
                QVERIFY2(step >= 0 && size_t(step) < icon->frames.size(), qPrintable(QString::number(step)));
        }
        QCOMPARE(decoded, frames);
        QVERIFY(!iconOf(v, icons));  // nothing past the count

        // The listing, read from headers alone, has a line per icon, and where the icon
        // decodes the line gives its size.
        const std::vector<IconListing> listing = listIcons(v);
        QCOMPARE(int(listing.size()), icons);
        for (int i = 0; i < icons; ++i)
            if (frames[i] > 0)
                QCOMPARE(QSize(listing[size_t(i)].width, listing[size_t(i)].height), QSize(8, 8));
    }

    // The readers that read a bitmap's rows open its name again after it was mapped; by then
    // the name may be a FIFO or a device, which must give no rows (a FIFO's reads would fail
    // or wait, a device's would be of endless bytes not the file's).
    void rowsAreReadFromRegularFilesOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("regular file") << "file";
    }
    void rowsAreReadFromRegularFilesOnly()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = QStringLiteral("/dev/zero");
        if (kind == u"fifo") {
            path = dir.filePath(QStringLiteral("pipe.bmp"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"file") {
            path = writeFixture(dir.path(), QStringLiteral("rows.bmp"), makeBmp(small(), 24));
        }
        const FileRows rows(QFile::encodeName(path).toStdString());
        const std::optional<RowReader> reader = rows.reader(14);
        QCOMPARE(reader.has_value(), kind == u"file");
        if (reader) {
            unsigned char header[4] = {};
            QVERIFY((*reader)(0, sizeof header, header));
            QCOMPARE(int(header[0]), 40);  // the DIB's header size
        }
    }
};

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
