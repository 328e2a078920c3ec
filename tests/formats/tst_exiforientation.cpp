// SPDX-License-Identifier: GPL-3.0-or-later
// Photos that record an EXIF orientation are decoded upright, at full size, reduced and by
// their headers alone; damaged EXIF blocks read as upright.

#include "boxreduce.h"
#include "exiforientation.h"
#include "fixtures.h"
#include "formatfixtures.h"
#include "orientedfixtures.h"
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
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 && std::abs(qBlue(a) - qBlue(b)) < 48;
}

// Every block's centre of the upright image shows the colour the orientation puts there.
void checkUpright(const QImage& img, int orientation)
{
    const QString wrong = uprightMismatch(img, orientation);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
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
        QTest::newRow("tiff without EXIF") << encodeWithQt(orientedStoredImage(), "tiff");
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
