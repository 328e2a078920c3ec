// Photos that record an EXIF orientation are shown upright: a small picture of six coloured
// blocks, stored on its side or mirrored, with the EXIF block written here byte by byte.

#include "boxreduce.h"
#include "exiforientation.h"
#include "fixtures.h"
#include "formatfixtures.h"
#include "picture.h"
#include "pictureprobe.h"
#include "rasterpictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>
#include <cstdlib>

using namespace fern;
using namespace fern::test;

namespace {
constexpr int kBlock = 16, kCols = 3, kRows = 2;  // stored 48 x 32
const QRgb kColours[kRows][kCols] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFF00, 0xFF00FF, 0x00FFFF}};

QImage storedImage()
{
    QImage img(kCols * kBlock, kRows * kBlock, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, kColours[y / kBlock][x / kBlock]);
    return img;
}

// The TIFF structure of an EXIF block holding one entry, the orientation, in either byte order.
QByteArray tiffWithOrientation(int orientation, bool bigEndian)
{
    QByteArray t;
    auto p16 = [&](int v) {
        if (bigEndian)
            t.append(char(v >> 8)).append(char(v & 0xFF));
        else
            t.append(char(v & 0xFF)).append(char(v >> 8));
    };
    auto p32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            t.append(char(bigEndian ? (v >> (24 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF));
    };
    t.append(bigEndian ? "MM" : "II");
    p16(42);
    p32(8);           // the first directory follows the header
    p16(1);           // one entry
    p16(0x0112);      // Orientation
    p16(3);           // SHORT
    p32(1);           // one value
    p16(orientation);  // in the first half of the value field
    p16(0);
    p32(0);  // no next directory
    return t;
}

// A JPEG of the stored picture with an APP1 "Exif" block put right after its start marker.
QByteArray orientedJpeg(int orientation, bool bigEndian)
{
    const QByteArray jpeg = encodeWithQt(storedImage(), "jpeg", 100);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiffWithOrientation(orientation, bigEndian);
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A WebP (lossless) of the stored picture with an "EXIF" chunk after its image data, as
// the extended format allows (the VP8X header says so).
QByteArray orientedWebp(int orientation)
{
    const QByteArray plain = encodeWithQt(storedImage(), "webp");
    const QByteArray image = plain.mid(12);  // the one VP8L chunk
    const int w = kCols * kBlock, h = kRows * kBlock;
    QByteArray vp8x("VP8X", 4);
    put32(vp8x, 10);
    vp8x.append(char(0x08)).append(3, '\0');  // the EXIF flag
    for (int v : {w - 1, h - 1})
        vp8x.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF));
    const QByteArray tiff = tiffWithOrientation(orientation, false);
    QByteArray exif("EXIF", 4);
    put32(exif, uint32_t(tiff.size()));
    exif.append(tiff);
    if (tiff.size() % 2)
        exif.append('\0');
    const QByteArray chunks = vp8x + image + exif;
    QByteArray out("RIFF", 4);
    put32(out, uint32_t(chunks.size() + 4));
    return out + "WEBP" + chunks;
}

// A TIFF of the stored picture whose first directory records the orientation (Qt's writer
// puts the tag there and leaves the pixels as they are).
QByteArray orientedTiff(int orientation)
{
    using T = QImageIOHandler::Transformation;
    const T qt[9] = {T::TransformationNone, T::TransformationNone,        T::TransformationMirror,
                     T::TransformationRotate180, T::TransformationFlip,   T::TransformationFlipAndRotate90,
                     T::TransformationRotate90,  T::TransformationMirrorAndRotate90, T::TransformationRotate270};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(qt[orientation]);
    writer.write(storedImage());
    return out;
}

// The stored pixel that upright pixel (x, y) shows, by the orientation's definition.
QPoint storedPixelOf(int x, int y, int orientation)
{
    const int w = kCols * kBlock, h = kRows * kBlock;
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 && std::abs(qBlue(a) - qBlue(b)) < 48;
}

// Every block's centre of the upright image shows the colour the orientation puts there.
void checkUpright(const QImage& img, int orientation)
{
    const bool sideways = orientation >= 5;
    const int uw = sideways ? kRows * kBlock : kCols * kBlock, uh = sideways ? kCols * kBlock : kRows * kBlock;
    QCOMPARE(img.size(), QSize(uw, uh));
    const QImage stored = storedImage();
    for (int by = 0; by < uh / kBlock; ++by)
        for (int bx = 0; bx < uw / kBlock; ++bx) {
            const int x = bx * kBlock + kBlock / 2, y = by * kBlock + kBlock / 2;
            const QPoint s = storedPixelOf(x, y, orientation);
            const QString what = QStringLiteral("block %1,%2: %3 where %4 belongs")
                                     .arg(bx)
                                     .arg(by)
                                     .arg(img.pixel(x, y) & 0xFFFFFF, 6, 16, QChar(u'0'))
                                     .arg(stored.pixel(s) & 0xFFFFFF, 6, 16, QChar(u'0'));
            QVERIFY2(near(img.pixel(x, y), stored.pixel(s)), qPrintable(what));
        }
}
}  // namespace

class TestExifOrientation : public QObject {
    Q_OBJECT
private slots:
    void uprightEverywhere_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QByteArray>("bytes");
        for (int o = 1; o <= 8; ++o) {
            QTest::addRow("jpeg %d, big-endian block", o) << "jpeg" << o << orientedJpeg(o, true);
            QTest::addRow("jpeg %d, little-endian block", o) << "jpeg" << o << orientedJpeg(o, false);
            QTest::addRow("webp %d", o) << "webp" << o << orientedWebp(o);
            QTest::addRow("tiff %d", o) << "tiff" << o << orientedTiff(o);
        }
        QTest::addRow("jpeg, orientation 9 is none") << "jpeg" << 1 << orientedJpeg(9, true);
        QTest::addRow("jpeg, orientation 0 is none") << "jpeg" << 1 << orientedJpeg(0, false);
    }
    void uprightEverywhere()
    {
        QFETCH(QString, format);
        QFETCH(int, orientation);
        QFETCH(QByteArray, bytes);
        const ByteView v(bytes.constData(), size_t(bytes.size()));
        QCOMPARE(exifOrientation(v), orientation);
        const QSize upright = orientation >= 5 ? QSize(32, 48) : QSize(48, 32);

        // The shared decode path, at full size and reduced for a preview.
        const Picture full = decodePicture(bytes);
        checkUpright(full.bitmap(), orientation);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(full.pixelSize(96.0), upright);
        const Picture preview = decodePicture(bytes, QSize(8, 8));
        QCOMPARE(preview.pixelSize(96.0), upright);
        const QSize reduced = preview.bitmap().size();
        QVERIFY(reduced.width() >= 8 && reduced.height() >= 8);
        QCOMPARE(reduced.width() < reduced.height(), upright.width() < upright.height());
        // Decoded reduced, the pixels stand as those of the whole decode do.
        if (format != u"jpeg") {
            const QImage expected = boxReduced(full.bitmap(), full.bitmap().width() / reduced.width());
            QCOMPARE(expected.size(), reduced);
            for (int y = 0; y < reduced.height(); ++y)
                for (int x = 0; x < reduced.width(); ++x)
                    QVERIFY2(near(preview.bitmap().pixel(x, y), expected.pixel(x, y)),
                             qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }

        // The header-only sizes that `probe` prints.
        if (format == u"jpeg") {
            const auto probed = probePictureHeaders(v);
            QVERIFY(probed);
            QCOMPARE(QSize(probed->width, probed->height), upright);
        } else {
            const std::optional<QSize> size = qtBitmapSize(bytes, format.toLatin1().constData());
            QVERIFY(size);
            QCOMPARE(*size, upright);
        }
    }

    // Blocks that end early or point outside the file read as no orientation, never past it.
    void damagedBlocksReadAsUpright_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = orientedJpeg(6, true);
        QTest::newRow("cut in the block") << good.left(30);
        QByteArray far = good;
        far[2 + 4 + 6 + 4 + 3] = char(0x7F);  // the first directory's offset, far past the end
        QTest::newRow("directory past the end") << far;
        QByteArray many = good;
        many[2 + 4 + 6 + 8] = char(0xFF);  // the entry count
        many[2 + 4 + 6 + 9] = char(0xF0);
        many[2 + 4 + 6 + 10] = char(0x01);  // and the one entry there is another tag
        many[2 + 4 + 6 + 11] = char(0x00);
        QTest::newRow("entry count past the end") << many;
        QByteArray longType = good;
        longType[2 + 4 + 6 + 10 + 3] = char(4);  // LONG instead of SHORT
        QTest::newRow("orientation of another type") << longType;
        QTest::newRow("tiff without EXIF") << encodeWithQt(storedImage(), "tiff");
        QTest::newRow("not a picture") << QByteArray("plain text");
    }
    void damagedBlocksReadAsUpright()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(exifOrientation(ByteView(bytes.constData(), size_t(bytes.size()))), 1);
    }
};

QTEST_GUILESS_MAIN(TestExifOrientation)
#include "tst_exiforientation.moc"
