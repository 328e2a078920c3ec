// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "faults.h"
#include "fixtures.h"
#include "formatfixtures.h"
#include "picture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {
const QString kRedBlue = QStringLiteral("<rect x='0' y='0' width='48' height='48' fill='#ff0000'/>"
                                        "<rect x='48' y='0' width='48' height='48' fill='#0000ff'/>");

QString pngDataUri(const QImage& img)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encodeWithQt(img, "png").toBase64());
}

int failureNumber(const QByteArray& bytes)
{
    try {
        decodePicture(bytes);
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

QByteArray billionLaughs()
{
    QString dtd = QStringLiteral("<!ENTITY lol0 \"lol\">");
    for (int i = 1; i <= 9; ++i)
        dtd += QStringLiteral("<!ENTITY lol%1 \"%2\">").arg(i).arg(QStringLiteral("&lol%1;").arg(i - 1).repeated(10));
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [" + dtd.toUtf8() + "]>\n" +
           makeSvg("0 0 10 10", "<text>&lol9;</text>");
}

QByteArray wideFlatExpansion()
{
    // No nesting, but a kilobyte entity used a hundred thousand times.
    return "<!DOCTYPE svg [<!ENTITY k \"" + QByteArray(1000, 'k') + "\">]>\n" +
           makeSvg("0 0 10 10", "<text>" + QString("&k;").repeated(100000) + "</text>");
}
}  // namespace

class TestSvgPicture : public QObject {
    Q_OBJECT
private slots:
    void drawingIsAMetafileSizedByItsViewBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("himetric");
        QTest::newRow("plain") << makeSvg("0 0 96 48", kRedBlue) << QSize(2540, 1270);
        QTest::newRow("view box wins over width and height")
            << makeSvg("0 0 96 48", kRedBlue, "width='10cm' height='5cm'") << QSize(2540, 1270);
        QTest::newRow("declaration, byte-order mark, comment and tame entities")
            << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- drawn by hand -->\n"
               "<!DOCTYPE svg [<!ENTITY red \"#ff0000\"> <!ENTITY blue \"#0000ff\">]>\n" +
                   makeSvg("0 0 96 48", "<rect x='0' y='0' width='48' height='48' fill='&red;'/>"
                                        "<rect x='48' y='0' width='48' height='48' fill='&blue;'/>")
            << QSize(2540, 1270);
        QTest::newRow("declared utf-8, single quotes")
            << "<?xml version='1.0' encoding = 'utf-8' standalone='no'?>\n" + makeSvg("0 0 96 48", kRedBlue)
            << QSize(2540, 1270);
        QTest::newRow("declared latin-1, a byte beyond ASCII in its text")
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
                   makeSvg("0 0 96 48", kRedBlue + "<desc>caf</desc>").replace("caf", "caf\xE9")
            << QSize(2540, 1270);
        QTest::newRow("embedded bitmap")
            << makeSvg("0 0 96 48", QStringLiteral("<image x='0' y='0' width='96' height='48' "
                                                   "preserveAspectRatio='none' xlink:href='%1'/>")
                                        .arg(pngDataUri(solidImage(2, 1, qRgb(255, 0, 0)))))
            << QSize(2540, 1270);
    }
    void drawingIsAMetafileSizedByItsViewBox()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, himetric);
        Picture p = decodePicture(bytes);
        QCOMPARE(p.kind(), PictureKind::Metafile);
        QVERIFY(p.svg());
        QCOMPARE(p.himetric(), himetric);
        QCOMPARE(p.pixelSize(96.0), QSize(96, 48));
        // Stretched over any target like a metafile: the left half red.
        QImage shown = p.render(QSize(200, 50), 0xFFFFFF);
        QCOMPARE(shown.pixel(40, 25) & 0xFFFFFF, 0xFF0000u);
    }

    void drawingStretchesOverItsTarget()
    {
        Picture p = decodePicture(makeSvg("0 0 96 48", kRedBlue));
        QImage shown = p.render(QSize(100, 300), 0xFFFFFF);
        QCOMPARE(shown.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
        QCOMPARE(shown.pixel(90, 290) & 0xFFFFFF, 0x0000FFu);
        QImage wide = p.render(QSize(400, 20), 0xFFFFFF);
        QCOMPARE(wide.pixel(195, 10) & 0xFFFFFF, 0xFF0000u);
        QCOMPARE(wide.pixel(205, 10) & 0xFFFFFF, 0x0000FFu);
    }

    void unsafeOrBrokenDrawingsAreInvalidPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("billion laughs") << billionLaughs();
        QTest::newRow("one entity used a hundred thousand times") << wideFlatExpansion();
        QTest::newRow("external entity")
            << "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n" + makeSvg("0 0 10 10", "<text>&x;</text>");
        QTest::newRow("parameter entity")
            << "<!DOCTYPE svg [<!ENTITY % p \"<!ENTITY q 'x'>\"> %p;]>\n" + makeSvg("0 0 10 10", "<text>&q;</text>");
        QTest::newRow("undeclared entity") << makeSvg("0 0 10 10", "<text>&nowhere;</text>");
        QTest::newRow("data picture that is itself svg")
            << makeSvg("0 0 10 10", "<image width='10' height='10' xlink:href='data:image/png;base64," +
                                        QString::fromLatin1(makeSvg("0 0 1 1", "").toBase64()) + "'/>");
        QTest::newRow("nested 300 deep") << makeSvg("0 0 10 10", QString("<g>").repeated(300) + QString("</g>").repeated(300));
        QTest::newRow("nested 300 deep, each tag holding '/>' in a value")
            << makeSvg("0 0 10 10", QString("<g class='/>'>").repeated(300) + QString("</g>").repeated(300));
        // The root and 255 groups, then an empty element: opened, it is one level too deep.
        QTest::newRow("an empty element below the deepest nesting")
            << makeSvg("0 0 10 10", QString("<g>").repeated(255) + "<rect/>" + QString("</g>").repeated(255));
        QTest::newRow("a quarter of a million elements and one")
            << makeSvg("0 0 10 10", QString("<g/>").repeated(250000));
        QTest::newRow("an element after the root") << makeSvg("0 0 10 10", kRedBlue) + "<rect width='5' height='5'/>";
        // Read as UTF-7, the text of the root is an instruction to load a style sheet.
        QTest::newRow("an encoding in which plain bytes hide an instruction")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "viewBox=\"0 0 10 10\">+ADw-?xml-stylesheet type=+ACI-text/css+ACI- +AGgAcgBlAGY-=+ACI-"
                          "/etc/hostname+ACI-?+AD4-<rect width=\"5\" height=\"5\"/></svg>");
        QTest::newRow("view box beyond the limits") << makeSvg("0 0 100000 10", kRedBlue);
        QTest::newRow("not well formed") << makeSvg("0 0 10 10", "<rect>").left(60);
        QTest::newRow("xml whose root is not svg") << QByteArray("<?xml version=\"1.0\"?><html><svg/></html>");
        QTest::newRow("compressed svg") << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8) + makeSvg("0 0 1 1", "");
    }
    void unsafeOrBrokenDrawingsAreInvalidPictures()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(failureNumber(bytes), 481);
    }

    // Qt SVG decodes every embedded picture in full as it reads the drawing. Twelve JPEGs of a
    // few bytes each declaring 5000 x 5000 took 1.39 GB; such a drawing is refused from its
    // pictures' headers, in a child whose peak memory the parent reads. One modest picture
    // still shows.
    void embeddedPicturesAreHeldToOneBudget()
    {
        QByteArray jpeg = encodeWithQt(solidImage(16, 16, qRgb(0, 200, 0)), "jpeg", 50);
        const qsizetype sof = jpeg.indexOf("\xFF\xC0");
        QVERIFY(sof > 0);
        for (int at : {5, 7}) {  // height, width
            jpeg[sof + at] = char(5000 >> 8);
            jpeg[sof + at + 1] = char(5000 & 0xFF);
        }
        const QString uri = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
        QString images;
        for (int i = 0; i < 12; ++i)
            images += QStringLiteral("<image x='%1' width='8' height='8' xlink:href='%2'/>").arg(i * 8).arg(uri);
        const QByteArray many = makeSvg("0 0 96 8", images);
        const ChildOutcome run = runInChild([&] { return failureNumber(many) == 481 ? 0 : 2; });
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.peakMb < 300, qPrintable(QStringLiteral("%1 MB at the peak").arg(run.peakMb)));

        const QByteArray one = makeSvg(
            "0 0 96 48", QStringLiteral("<image width='96' height='48' xlink:href='%1'/>").arg(pngDataUri(solidImage(96, 48, qRgb(0, 0, 255)))));
        const QImage shown = decodePicture(one).render(QSize(96, 48), 0xFFFFFF);
        QCOMPARE(shown.pixel(48, 24) & 0xFFFFFF, 0x0000FFu);
    }

    void referencesOutsideTheFileAreRefusedUnread_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("relative path") << "%2";
        QTest::newRow("absolute path") << "%1/%2";
        QTest::newRow("file url") << "file://%1/%2";
        QTest::newRow("use of another document") << "%2#part";
    }
    void referencesOutsideTheFileAreRefusedUnread()
    {
        QFETCH(QString, form);
        QTemporaryDir dir;
        writeFixture(dir.path(), "secret.png", encodeWithQt(solidImage(4, 4, qRgb(255, 0, 0)), "png"));
        const QString href = form.arg(dir.path(), QStringLiteral("secret.png"));
        const QByteArray svg =
            makeSvg("0 0 10 10", QStringLiteral("<image width='10' height='10' xlink:href='%1'/><use href='%1'/>").arg(href));
        writeFixture(dir.path(), "drawing.svg", svg);
        try {
            loadPicture(dir.filePath("drawing.svg"));
            QFAIL("an outside reference was accepted");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), 481);
        }
    }
};

QTEST_MAIN(TestSvgPicture)
#include "tst_svgpicture.moc"
