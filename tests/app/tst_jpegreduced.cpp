// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG thumbnails decoded at a reduced scale against the whole picture decoded by Qt and
// reduced the way thumbnails always were (averaged over whole blocks, then smoothly scaled):
// every colour layout and scan order, and the EXIF turns. The files are made by ImageMagick.

#include "boxreduce.h"
#include "jpegreduced.h"
#include "quickthumbnail.h"
#include "rgbaqimage.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;

namespace {

// Soft shading with hard-edged shapes: smooth areas show colour errors, edges show where
// the reduction puts its samples, and the off-centre shapes show any turn or mirror.
const QStringList kPicture = {"-size", "1600x1000", "gradient:#204080-#e0c040", "-fill", "#c02020", "-draw",
                              "circle 450,380 450,650", "-fill", "#f0f0f0", "-draw", "rectangle 1050,80 1450,260",
                              "-fill", "#103010", "-draw", "polygon 1200,900 1500,500 1550,950"};

// An APP1 block whose EXIF directory records only the orientation.
QByteArray exifOrientation(int orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += char(orientation);
    tiff += QByteArray(3, '\0');  // the value's padding
    tiff += QByteArray(4, '\0');  // no next directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char((body.size() + 2) >> 8);
    app1 += char((body.size() + 2) & 0xFF);
    return app1 + body;
}

QImage reference(const QString& file, PixelSize target)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage full = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (full.isNull())
        return {};
    const int factor = std::min(full.width() / target.width, full.height() / target.height);
    const QImage nearer = factor >= 2 ? boxReduced(full, factor) : full;
    return nearer.scaled(target.width, target.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TestJpegReduced : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString make(const QString& name, const QStringList& options)
    {
        const QString path = dir.filePath(name);
        QProcess convert;
        convert.start("convert", kPicture + options + QStringList{path});
        if (!convert.waitForFinished(120000) || convert.exitCode() != 0)
            return {};
        return path;
    }

private slots:
    void reducedDecodeEqualsTheWholeDecodeReduced_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<int>("orientation");  // recorded in an EXIF block; 0 for none
        const QStringList baseline = {"-quality", "92", "-sampling-factor", "2x2"};
        QTest::newRow("baseline, 1/4 then smoothly scaled") << baseline << 256 << QSize(256, 160) << 0;
        QTest::newRow("baseline, 1/8 then averaged over 5 x 5") << baseline << 37 << QSize(37, 23) << 0;
        QTest::newRow("baseline, no colour subsampling, 1/2") << QStringList{"-quality", "92", "-sampling-factor", "1x1"}
                                                             << 700 << QSize(700, 438) << 0;
        QTest::newRow("progressive") << QStringList{"-quality", "92", "-interlace", "JPEG"} << 256 << QSize(256, 160) << 0;
        QTest::newRow("progressive, 1/8 then averaged") << QStringList{"-quality", "92", "-interlace", "JPEG"} << 60
                                                       << QSize(60, 38) << 0;
        QTest::newRow("grayscale") << QStringList{"-colorspace", "Gray", "-quality", "92"} << 150 << QSize(150, 94) << 0;
        QTest::newRow("CMYK") << QStringList{"-colorspace", "CMYK", "-quality", "92"} << 256 << QSize(256, 160) << 0;
        for (int orientation = 2; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation)
                << baseline << 128 << (orientation >= 5 ? QSize(80, 128) : QSize(128, 80)) << orientation;
        QTest::newRow("not enlarged") << baseline << 4096 << QSize(1600, 1000) << 0;
    }
    void reducedDecodeEqualsTheWholeDecodeReduced()
    {
        QFETCH(QStringList, options);
        QFETCH(int, size);
        QFETCH(QSize, expected);
        QFETCH(int, orientation);
        const QString file = make("photo.jpg", options);
        QVERIFY(!file.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        if (orientation) {
            bytes.insert(2, exifOrientation(orientation));
            f.seek(0);
            f.write(bytes);
            f.flush();
        }
        const ByteView view(bytes.constData(), size_t(bytes.size()));

        const auto thumb = jpegThumbnail(view, size);
        QVERIFY(thumb);
        const QImage got = qimageOf(*thumb);
        QCOMPARE(got.size(), expected);
        const QImage want = reference(file, {expected.width(), expected.height()});
        QCOMPARE(want.size(), expected);
        // Each pixel within a little of the reference's pixels around it: a hard edge may fall
        // half a pixel apart when the picture is reduced in other steps, a colour may not.
        double total = 0;
        int worst = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb p = got.pixel(x, y), q = want.pixel(x, y);
                for (int shift : {16, 8, 0}) {
                    const int v = int((p >> shift) & 0xFF);
                    total += qAbs(v - int((q >> shift) & 0xFF));
                    int lo = 255, hi = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = std::clamp(x + dx, 0, got.width() - 1), ny = std::clamp(y + dy, 0, got.height() - 1);
                            const int n = int((want.pixel(nx, ny) >> shift) & 0xFF);
                            lo = std::min(lo, n), hi = std::max(hi, n);
                        }
                    worst = std::max({worst, lo - v, v - hi});
                }
                QCOMPARE(qAlpha(p), 255);
            }
        const double mean = total / (3.0 * got.width() * got.height());
        QVERIFY2(mean <= 3.5 && worst <= 24, qPrintable(QStringLiteral("mean %1, worst %2").arg(mean).arg(worst)));

        // The decode stopped short of the full size: it is at least the thumbnail, but less
        // than twice it on a side.
        const PixelSize upright = readJpegHeader(view)->upright();
        const PixelSize target = fittedSize(upright, size, false);
        const auto reduced = decodeJpegReduced(view, target);
        QVERIFY(reduced);
        QVERIFY(reduced->width() >= target.width && reduced->height() >= target.height);
        QVERIFY(reduced->width() < 2 * target.width || reduced->height() < 2 * target.height ||
                (PixelSize{reduced->width(), reduced->height()} == upright));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("start of image only") << QByteArray("\xFF\xD8\xFF\xD9", 4);
        QTest::newRow("noise after the start") << QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(500, 'x');
        QByteArray huge("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21);
        QTest::newRow("a frame of 65535 x 65535") << huge + QByteArray("\xFF\xD9", 2);
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        const ByteView view(bytes.constData(), size_t(bytes.size()));
        QVERIFY(!jpegThumbnail(view, 128));
        QVERIFY(!decodeJpegReduced(view, {64, 64}));
    }
};

int main(int argc, char** argv)
{
    if (QStandardPaths::findExecutable("convert").isEmpty())
        return 77;  // the fixtures are made by ImageMagick
    QCoreApplication app(argc, argv);
    TestJpegReduced test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jpegreduced.moc"
