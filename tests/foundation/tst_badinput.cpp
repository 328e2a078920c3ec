// Hostile files, each made here: every reader must refuse them or read what is sound,
// without a crash, a hang, a read out of bounds or an allocation of gigabytes.

#include "apperror.h"
#include "fixtures.h"
#include "iconfile.h"
#include "metafixtures.h"
#include "picture.h"

#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {
// Writes v little-endian at offset at. If the four bytes don't fit, nothing is written and the
// data stays as it was.
void poke32(QByteArray& b, int at, uint32_t v)
{
    if (at + 4 <= b.size())
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
}
// The 16-bit form: nothing is written unless both bytes fit.
void poke16(QByteArray& b, int at, int v)
{
    if (at + 2 <= b.size()) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    }
}
QImage small() { return patternImage(8, 8); }
// An ICO holding one 8-bit entry of the 8 x 8 pattern.
QByteArray ico8() { return makeIco({icoImage(small(), 8)}); }
}  // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // When true, decodePicture may either succeed or refuse. When false, it must refuse.
        QTest::addColumn<bool>("picture");  // may it still load as a picture?
        // Upper bound on what iconCountOf may report for the bytes.
        QTest::addColumn<int>("maxIcons");

        // Offsets below follow the BMP headers: 10 is the pixel data offset, 18 the width, 22 the
        // height, 28 the bit count and 46 the colours-used count.
        QByteArray bmp = makeBmp(small(), 8);
        QTest::newRow("bmp truncated header") << bmp.left(20) << false << 0;
        QTest::newRow("bmp truncated pixels") << bmp.left(bmp.size() - 20) << false << 0;
        QByteArray huge = bmp;
        poke32(huge, 18, 100000);
        poke32(huge, 22, 100000);
        QTest::newRow("bmp 100000 x 100000") << huge << false << 0;
        QByteArray zero = bmp;
        poke32(zero, 18, 0);
        QTest::newRow("bmp zero width") << zero << false << 0;
        QByteArray depth = bmp;
        poke16(depth, 28, 7);
        QTest::newRow("bmp depth 7") << depth << false << 0;
        QByteArray colours = bmp;
        poke32(colours, 46, 0xFFFFFFFF);
        QTest::newRow("bmp colour count lies") << colours << true << 0;
        QByteArray off = bmp;
        poke32(off, 10, 0xFFFFFFF0);
        QTest::newRow("bmp pixel offset past the end") << off << false << 0;
        QByteArray rle = makeBmp(small(), 8, DibForm::Rle);
        QByteArray runaway = rle;
        // A delta escape that jumps far past the bitmap, then runs.
        runaway.insert(runaway.size() - 2, QByteArray("\x00\x02\xff\xff\x10\x05\x00\x00", 8));
        QTest::newRow("rle runs past the bitmap") << runaway << true << 0;
        QByteArray rleTopDown = rle;
        // uint32_t(-8) stores height -8, which BMP reads as top-down rows; here the file must be
        // refused.
        poke32(rleTopDown, 22, uint32_t(-8));
        QTest::newRow("rle top-down") << rleTopDown << false << 0;
        QByteArray rleHuge = rle;
        poke32(rleHuge, 18, 30000);
        poke32(rleHuge, 22, 30000);
        // 30000 x 30000 is 900,000,000 pixels.
        QTest::newRow("rle declaring 900 megapixels") << rleHuge << false << 0;

        // ICO offsets: 4 holds the entry count, 14 the first entry's byte size, 18 its data
        // offset, and 22 is where its image starts.
        QByteArray ico = ico8();
        QByteArray many = ico;
        poke16(many, 4, 65535);
        // The count claims 65535 entries, but at most the one really present may be reported.
        QTest::newRow("ico count 65535") << many << true << 1;
        QByteArray past = ico;
        poke32(past, 18, 0xFFFFFFF0);
        QTest::newRow("ico offset overflows") << past << false << 0;
        QByteArray bigSize = ico;
        poke32(bigSize, 14, 0x7FFFFFFF);
        QTest::newRow("ico size past the end") << bigSize << false << 0;
        QByteArray back = ico;
        poke32(back, 18, 0);
        QTest::newRow("ico entry points at its directory") << back << false << 0;
        QByteArray hugePng = makeIco({pngImage(small())});
        // The PNG width sits 16 bytes in, after the signature, the chunk length and "IHDR".
        // Written little-endian, the big-endian width reads 0xFFFFFF00.
        poke32(hugePng, 22 + 16, 0x00FFFFFF);  // IHDR width, big-endian bytes scrambled
        QTest::newRow("png entry claims gigapixels") << hugePng << false << 1;
        QByteArray zeroHeight = ico;
        // The DIB header's height field lies 8 bytes into the image.
        poke32(zeroHeight, 22 + 8, 0);
        QTest::newRow("ico dib height 0") << zeroHeight << false << 0;

        QByteArray frame = makeIco({icoImage(small(), 24)}, true);
        QByteArray ani = makeAni({frame, frame}, {0, 1}, {5, 5}, 1000000000);
        QTest::newRow("ani steps lie") << ani << false << 1;
        QByteArray aniCut = makeAni({frame, frame});
        QTest::newRow("ani cut in its frames") << aniCut.left(aniCut.size() - 30) << false << 1;
        QByteArray aniNoFrames = makeAni({QByteArray("garbage!")});
        QTest::newRow("ani without a readable frame") << aniNoFrames << false << 0;
        QByteArray aniBigChunk = makeAni({frame});
        // Offset 4 holds the RIFF chunk size.
        poke32(aniBigChunk, 4, 0xFFFFFFF0);
        QTest::newRow("ani riff size overflows") << aniBigChunk << false << 1;

        IconGroups groups{{icoImage(small(), 8)}, {icoImage(small(), 4)}};
        QByteArray pe = makePe(groups, false);
        QByteArray lfanew = pe;
        // 0x3C is the DOS header field that holds the PE header's offset.
        poke32(lfanew, 0x3C, 0x7FFFFFF0);
        QTest::newRow("pe header past the end") << lfanew << false << 0;
        QByteArray sections = pe;
        poke16(sections, 0x40 + 6, 65535);
        QTest::newRow("pe 65535 sections") << sections << false << 2;
        QByteArray loop = pe;
        // The group type's directory pointing back at the root.
        poke32(loop, 0x200 + 16 + 8 + 4, 0x80000000u);
        QTest::newRow("pe resource directory loops to its root") << loop << false << 2;
        QByteArray entries = pe;
        // The 16-bit count of ID entries, 14 bytes into the resource root directory.
        poke16(entries, 0x200 + 14, 65535);
        QTest::newRow("pe root claims 65535 entries") << entries << false << 65535;
        QByteArray rsrcCut = pe.left(0x200 + 40);
        QTest::newRow("pe cut in its resources") << rsrcCut << false << 2;

        QByteArray ne = makeNe(groups);
        QByteArray shift = ne;
        // The first 16-bit value at 0x80 is taken as the NE alignment shift. A shift of 255 would
        // push every resource offset far out of range.
        poke16(shift, 0x80, 255);
        QTest::newRow("ne alignment shift 255") << shift << false << 0;
        QByteArray neCount = ne;
        poke16(neCount, 0x80 + 4, 65535);
        QTest::newRow("ne type count 65535") << neCount << false << 65536;

        QByteArray wmf = makePlaceableWmf(100, 50, 1000, qRgb(1, 2, 3));
        QByteArray wmfZero = wmf;
        // 22 bytes of placeable header plus 18 of standard header reach the first record, whose
        // size field comes first.
        poke32(wmfZero, 22 + 18, 0);  // first record of size 0
        QTest::newRow("wmf record of size 0") << wmfZero << true << 0;
        QByteArray wmfPoly = wmf;
        // A polygon record claiming 30000 points in a few bytes.
        QByteArray poly;
        // Record size 5 in 16-bit words, function 0x0324, a claimed 30000 points, and then a
        // single word of data.
        put32(poly, 5);
        put16(poly, 0x0324);
        put16(poly, 30000);
        put16(poly, 1);
        wmfPoly.insert(22 + 18, poly);
        QTest::newRow("wmf polygon count lies") << wmfPoly << true << 0;
        QByteArray wmfBox = wmf;
        // Offset 10 holds the placeable bounding box's right edge.
        poke16(wmfBox, 10, 0);  // right = left
        QTest::newRow("placeable box of no width") << wmfBox << false << 0;

        QByteArray emf = makeEmf(2540, 2540, qRgb(1, 2, 3));
        QByteArray emfFrame = emf;
        // Offset 32 falls in the EMF header's frame rectangle, so writing 0 there empties the
        // frame.
        poke32(emfFrame, 32, 0);
        QTest::newRow("emf empty frame") << emfFrame << false << 0;
        QByteArray emfRec = emf;
        // 88 is the header length of this fixture's EMF, so the first record's size field sits at
        // 88 + 4.
        poke32(emfRec, 88 + 4, 4);  // record size below 8
        QTest::newRow("emf record size 4") << emfRec << true << 0;
        QByteArray emfCount = emf;
        QByteArray polyline;
        // Record type 87 with size 28, covering type, size, a 16-byte bounds and the count,
        // followed by a count of 0xFFFFFFFF.
        put32(polyline, 87);
        put32(polyline, 28);
        polyline += QByteArray(16, 0);
        put32(polyline, 0xFFFFFFFF);
        emfCount.insert(88, polyline);
        QTest::newRow("emf polyline count overflows") << emfCount << true << 0;

        QByteArray noise;
        quint32 seed = 12345;
        // A linear congruential generator with a fixed seed; each step keeps bits 16..23, so the
        // 4096 bytes are the same on every run.
        for (int i = 0; i < 4096; ++i) {
            seed = seed * 1103515245u + 12345u;
            noise.append(char(seed >> 16));
        }
        QTest::newRow("noise") << noise << false << 0;
        QTest::newRow("MZ and noise") << QByteArray("MZ") + noise << false << 0;
        // "RIFF", a size of 0x7FFFFFFF and the "ACON" form, then noise; the length 12 is explicit
        // because the literal contains high bytes.
        QTest::newRow("RIFF ACON and noise") << QByteArray("RIFF\xff\xff\xff\x7f" "ACON", 12) + noise << false << 0;
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, picture);
        QFETCH(int, maxIcons);
        bool loaded = false;
        try {
            Picture p = decodePicture(bytes, QSize(64, 64));
            loaded = true;
            // Rendering runs only when decoding succeeded, at the size the decode was asked for.
            p.render(QSize(64, 64), 0xFFFFFF);  // playing or drawing it must be safe too
        } catch (const AppError& e) {
            // Any refusal must carry number 481. Other exception types are not caught here and
            // fail the test.
            QCOMPARE(e.number(), 481);
        }
        // When picture is true, either outcome passes.
        if (!picture)
            QVERIFY(!loaded);
        ByteView v(bytes.constData(), size_t(bytes.size()));
        int count = iconCountOf(v);
        QVERIFY(count >= 0 && count <= maxIcons);
        // At most four icons are fetched, which keeps the time bounded even when the count is as
        // high as 65536.
        for (int i = 0; i < std::min(count, 4); ++i)
            iconOf(v, i);  // may fail; must not crash
        // listIcons sees no more than the first 1 MiB (1 << 20 bytes).
        listIcons(v.sub(0, std::min<size_t>(v.size(), 1 << 20)));
    }
};

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
