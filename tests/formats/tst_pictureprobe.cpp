// SPDX-License-Identifier: GPL-3.0-or-later
// Probing from headers: the size a probe reports must be the size the full readers give,
// without decoding a pixel, and a header the readers would refuse must not answer.

#include "apperror.h"
#include "fixtures.h"
#include "picture.h"
#include "pictureprobe.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {

// Encodes through Qt's writer for the named format into memory. The progressive flag only matters
// to the JPEG rows that ask for it.
QByteArray encoded(const QImage& img, const char* format, bool progressive = false)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(img);
    return out;
}

// Every probe in these tests goes through the same ByteView entry point the program uses.
std::optional<ProbedPicture> probe(const QByteArray& bytes)
{
    return probePictureHeaders(ByteView(bytes.constData(), size_t(bytes.size())));
}

// A JPEG segment: marker, big-endian length (counting itself) and payload.
QByteArray segment(int marker, const QByteArray& payload)
{
    // For a 9-byte payload the length is 11, stored as 0x00 0x0B. It counts its own two bytes but
    // not the marker.
    QByteArray s;
    s += char(0xFF);
    s += char(marker);
    s += char((payload.size() + 2) >> 8);
    s += char((payload.size() + 2) & 0xFF);
    return s + payload;
}

// A frame header of a 16 x 16 picture, as an embedded thumbnail would carry.
QByteArray fakeFrame(int marker)
{
    // The marker is the caller's: 0xC0 is a baseline frame in the thumbnail row, and 0xC3 a
    // lossless one in a refused row.
    return segment(marker, QByteArray("\x08\x00\x10\x00\x10\x01\x01\x11\x00", 9));
}

// A PNG whose header has one byte changed, its checksum made to match again unless asked.
QByteArray withIhdrByte(QByteArray png, int at, char value, bool fixChecksum = true)
{
    // Offsets are those of a PNG whose first chunk is IHDR: an 8-byte signature, then length at 8,
    // type at 12, 13 data bytes at 16 and the CRC at 29.
    png[at] = value;
    if (fixChecksum) {
        uint32_t crc = 0xFFFFFFFFu;
        // PNG's CRC-32 runs over the chunk type and its data, bytes 12 to 28, with the reflected
        // polynomial 0xEDB88320.
        for (int i = 12; i < 29; ++i) {
            crc ^= uchar(png[i]);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
        }
        crc = ~crc;
        // The checksum is stored big-endian, high byte first.
        for (int k = 0; k < 4; ++k)
            png[29 + k] = char(crc >> (24 - 8 * k));
    }
    return png;
}

}  // namespace

// The probe's answers are checked against decodePicture itself rather than against fixed numbers,
// so both must agree on every accepted file.
class TestPictureProbe : public QObject {
    Q_OBJECT
private slots:
    void headersTellWhatDecodingGives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage img = patternImage(37, 21);
        QTest::newRow("bmp 24-bit") << makeBmp(img, 24);
        QTest::newRow("bmp 8-bit core header") << makeBmp(img, 8, DibForm::Core);
        QTest::newRow("bmp top-down") << makeBmp(img, 24, DibForm::TopDown);
        QTest::newRow("bmp RLE4") << makeBmp(img, 4, DibForm::Rle);
        QTest::newRow("bmp 16-bit bit fields") << makeBmp(img, 16, DibForm::Bitfields565);
        QTest::newRow("png") << encoded(img, "png");
        QTest::newRow("png with alpha") << encoded(img.convertToFormat(QImage::Format_ARGB32), "png");
        QTest::newRow("jpeg baseline") << encoded(img, "jpeg");
        QTest::newRow("jpeg progressive") << encoded(img, "jpeg", true);
        // An embedded thumbnail's frame header lies inside an application segment: the walk
        // must step over the segment rather than search for the first frame marker.
        const QByteArray jpeg = encoded(img, "jpeg");
        // The segment goes right after the start-of-image marker. Its payload holds an Exif
        // header, a 16 x 16 frame header and 40 fill bytes, so the probe must still report the 37
        // x 21 of the real frame.
        const QByteArray app1 = segment(0xE1, QByteArray("Exif\0\0", 6) + fakeFrame(0xC0) + QByteArray(40, '\xFF'));
        QTest::newRow("jpeg with a thumbnail in its exif") << jpeg.left(2) + app1 + jpeg.mid(2);
        // Five 0xFF fill bytes between the start-of-image marker and the next marker must be
        // skipped.
        QTest::newRow("jpeg with fill bytes before a marker") << jpeg.left(2) + QByteArray(5, '\xFF') + jpeg.mid(2);
        // Byte 28 is IHDR's interlace method. Set to 0 with a fresh checksum, the header stays
        // valid and must still be read.
        QTest::newRow("png whose header was rewritten") << withIhdrByte(encoded(img, "png"), 28, 0);
        // With two images, the size checked is that of the image decodePicture picks.
        QTest::newRow("icon") << makeIco({icoImage(patternImage(48, 48), 8), icoImage(patternImage(32, 32), 4)});
        QTest::newRow("cursor") << makeIco({icoImage(patternImage(32, 32), 1)}, true);
        QTest::newRow("icon of a png") << makeIco({pngImage(patternImage(64, 64))});
        QByteArray damaged = makeIco({icoImage(patternImage(32, 32), 8), icoImage(patternImage(16, 16), 4)});
        // Six header bytes and two 16-byte directory entries make 38. Sixteen bytes into an info
        // header is its compression field. The row still decodes, so the probe must answer as the
        // decoder does.
        damaged[6 + 2 * 16 + 16] = 7;  // the chosen image's compression: none there is
        QTest::newRow("icon whose chosen image is damaged") << damaged;
    }
    // decodePicture throws on a file it refuses, which fails the row before the probe is asked.
    void headersTellWhatDecodingGives()
    {
        QFETCH(QByteArray, bytes);
        const Picture decoded = decodePicture(bytes);
        const auto probed = probe(bytes);
        QVERIFY(probed);
        if (decoded.kind() == PictureKind::Icon) {
            QCOMPARE(probed->kind, ProbedKind::Icon);
            QCOMPARE(QSize(probed->width, probed->height), decoded.icon().color.size());
        } else {
            QCOMPARE(probed->kind, ProbedKind::Bitmap);
            QCOMPARE(QSize(probed->width, probed->height), decoded.bitmap().size());
        }
    }

    void pixelsCutShortStillAnswer()
    {
        // The header is whole; decoding the pixels is what fails.
        const QByteArray bmp = makeBmp(patternImage(64, 32), 24);
        // The 64 x 32 rows take 6144 bytes, so cutting 500 bytes removes only pixels and leaves
        // both headers whole.
        const QByteArray cut = bmp.left(bmp.size() - 500);
        QVERIFY_THROWS_EXCEPTION(AppError, decodePicture(cut));
        const auto probed = probe(cut);
        QVERIFY(probed);
        QCOMPARE(probeLine("cut.bmp", *probed), std::string("cut.bmp: bitmap, 1693 x 847 HIMETRIC, 64 x 32 pixels\n"));
    }

    void refusedHeadersDoNotAnswer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage img = patternImage(37, 21);
        const QByteArray bmp = makeBmp(img, 24);
        QTest::newRow("text") << QByteArray("plain words\n");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("bmp header cut short") << bmp.left(30);
        QByteArray compression = bmp;
        // Fourteen bytes of file header, then 16 into the info header, is the compression field.
        compression[14 + 16] = 9;
        QTest::newRow("bmp compression unknown") << compression;
        QByteArray noPalette = makeBmp(img, 8);
        // Only the two headers remain: an 8-bit picture with neither its palette nor its pixels.
        QTest::newRow("bmp paletted with no palette") << noPalette.left(14 + 40);
        QByteArray huge = bmp;
        // The width is little-endian at 14 + 4. Its third byte set to 0x10 adds 0x100000, making
        // 37 pixels into 1,048,613.
        huge[14 + 4 + 2] = 0x10;  // a million pixels wide
        QTest::newRow("bmp beyond the size limits") << huge;
        const QByteArray png = encoded(img, "png");
        // Byte 19 is the low byte of the width. The stale checksum must make the probe refuse it.
        QTest::newRow("png checksum wrong") << withIhdrByte(png, 19, 99, false);
        // Byte 24 is the bit depth, and PNG allows only 1, 2, 4, 8 and 16.
        QTest::newRow("png depth unknown") << withIhdrByte(png, 24, 3);
        // Twenty bytes end inside IHDR's width field.
        QTest::newRow("png cut in its header") << png.left(20);
        const QByteArray jpeg = encoded(img, "jpeg");
        const qsizetype sos = jpeg.indexOf("\xFF\xDA");
        const qsizetype sof = jpeg.indexOf("\xFF\xC0");
        // The rows below are built from these two positions, so the writer must have produced a
        // baseline frame ahead of the scan.
        QVERIFY(sos > 0 && sof > 0 && sof < sos);
        QTest::newRow("jpeg cut before its frame") << jpeg.left(sof);
        // Everything between the start-of-image marker and the scan is removed, frame included.
        QTest::newRow("jpeg scan before any frame") << jpeg.left(2) + jpeg.mid(sos);
        // A lossless frame put first must be refused, although a baseline frame follows it.
        QTest::newRow("jpeg lossless frame") << jpeg.left(2) + fakeFrame(0xC3) + jpeg.mid(2);
        QByteArray zero = jpeg;
        // Past marker, length and precision come the two bytes of the height, here set to zero.
        zero[sof + 5] = 0;
        zero[sof + 6] = 0;
        QTest::newRow("jpeg of no rows") << zero;
        // GIF is not probed, even though decoding it would succeed.
        QTest::newRow("gif is left to the full readers") << makeGif(img);
    }
    void refusedHeadersDoNotAnswer()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!probe(bytes));
    }
};

QTEST_GUILESS_MAIN(TestPictureProbe)
#include "tst_pictureprobe.moc"
