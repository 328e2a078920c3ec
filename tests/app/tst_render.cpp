// SPDX-License-Identifier: GPL-3.0-or-later
// `fernscope-icons render`: drawings out as PNG at a chosen size or, for metafiles, as SVG
// made by the same player, with what the player left out told on stderr.

#include "fixtures.h"
#include "formatfixtures.h"
#include "iconscli.h"
#include "metafixtures.h"

#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {

// Holds one in-process run of the tool: the exit status and the text it wrote to standard output
// and standard error.
struct Run {
    int status;
    QString out, err;
};

// Always puts "render" before the arguments, so each test passes only files and options.
Run run(const QStringList& args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status = runIconsCli(QStringList{"render"} + args, o, e);
    // QTextStream buffers its writes. Without these flushes, out and err could still be empty when
    // they are copied into the result.
    o.flush();
    e.flush();
    return {status, out, err};
}

// Packs red into the low byte, then green, then blue. This is the reverse of QRgb's layout and is
// the order EMF brush and pen records take. For example, qRgb(220, 0, 0) becomes 0x0000DC.
uint32_t cref(QRgb c) { return uint32_t(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16)); }

// An EMF of 400 x 200 device pixels (frame 4000 x 2000 HIMETRIC): a red rectangle with a black
// outline, a blue ellipse and a green triangle on nothing.
QByteArray shapesEmf()
{
    // Each object is created under an index and then selected, and each shape draws with whatever
    // brush and pen were selected last. The red rectangle gets the 3-wide black outline.
    QByteArray recs;
    recs += emfRecord(39, {1, 0, cref(qRgb(220, 0, 0)), 0});  // brush 1
    recs += emfRecord(38, {2, 0, 3, 0, cref(qRgb(0, 0, 0))});  // pen 2: solid, 3 wide
    recs += emfRecord(37, {1});
    recs += emfRecord(37, {2});
    recs += emfRecord(43, {20, 20, 180, 180});  // RECTANGLE
    recs += emfRecord(39, {3, 0, cref(qRgb(0, 0, 220)), 0});
    recs += emfRecord(37, {3});
    // From here on nothing is outlined, so the ellipse and the triangle are pure fills.
    recs += emfRecord(37, {0x80000008u});  // NULL_PEN
    recs += emfRecord(42, {200, 40, 380, 160});  // ELLIPSE
    recs += emfRecord(39, {4, 0, cref(qRgb(0, 180, 0)), 0});
    recs += emfRecord(37, {4});
    // POLYGON16: bounds, count 3, points (x, y as 16-bit pairs)
    recs += emfRecord(86, {0, 0, 0, 0, 3, uint32_t(60 | (190 << 16)), uint32_t(140 | (190 << 16)),
                           uint32_t(100 | (120 << 16))});
    // The 4000 x 2000 frame is 40 x 20 mm. This is what makes the tool's own size come out at 151
    // x 76 in the first data row.
    return makeEmfOf(recs, 4000, 2000);
}

// Transparent fill, so areas the SVG leaves undrawn keep alpha 0, just as in the PNG they are
// compared with.
QImage svgRendered(const QString& path, QSize size)
{
    QSvgRenderer renderer(path);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return out;
}

// The share of pixels whose colour or alpha differ by more than a small step.
double differingShare(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // A step of 24 per channel absorbs antialiasing differences between the raster player
            // and Qt SVG. b is read at a's coordinates, so the caller renders the SVG at the PNG's
            // size.
            if (qAbs(qRed(p) - qRed(q)) > 24 || qAbs(qGreen(p) - qGreen(q)) > 24 || qAbs(qBlue(p) - qBlue(q)) > 24 ||
                qAbs(qAlpha(p) - qAlpha(q)) > 24)
                ++differing;
        }
    return double(differing) / (a.width() * a.height());
}

}  // namespace

class TestRender : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) { return writeFixture(dir.path(), name, bytes); }

private slots:
    // The SVG made of an EMF, drawn by Qt SVG, looks like the PNG made of it, and like the
    // shapes where they were drawn.
    void emfAsSvgLooksLikeItsPng_data()
    {
        QTest::addColumn<QString>("size");  // the --size given, empty for none
        QTest::addColumn<QSize>("pixels");
        // 40 mm / 25.4 × 96 ≈ 151.2 and 20 mm / 25.4 × 96 ≈ 75.6, which round to 151 x 76 pixels
        // at 96 per inch.
        QTest::newRow("own size") << QString() << QSize(151, 76);
        QTest::newRow("400 on the long side") << "400" << QSize(400, 200);
    }
    void emfAsSvgLooksLikeItsPng()
    {
        QFETCH(QString, size);
        QFETCH(QSize, pixels);
        const QString emf = write("shapes.emf", shapesEmf());
        // With no --size the tool picks the drawing's own size.
        const QStringList sizing = size.isEmpty() ? QStringList{} : QStringList{"--size", size};
        // The size is part of the file names so that the two rows write separate outputs.
        const QString png = dir.filePath("shapes" + size + ".png"), svg = dir.filePath("shapes" + size + ".svg");
        const Run toPng = run(QStringList{emf, png} + sizing);
        // Checking stderr before the status makes a failure show what the tool complained about.
        QCOMPARE(toPng.err, QString());
        QCOMPARE(toPng.status, 0);
        const Run toSvg = run(QStringList{emf, svg} + sizing);
        QCOMPARE(toSvg.err, QString());
        QCOMPARE(toSvg.status, 0);
        const QImage raster(png, "png");
        QCOMPARE(raster.size(), pixels);
        QSvgRenderer check(svg);
        QVERIFY(check.isValid());
        // The SVG must declare the same pixel size as the PNG, or the comparison below would scale
        // one of them.
        QCOMPARE(check.defaultSize(), pixels);
        const QImage vector = svgRendered(svg, pixels);
        const double share = differingShare(raster, vector);
        QVERIFY2(share < 0.03, qPrintable(QString::number(share)));
        // Only at 400 wide do pixels coincide with the EMF's device units. The samples fall inside
        // the rectangle (20..180), at the ellipse's centre, inside the triangle (at y 180 it spans
        // about 66..134) and in a corner that no shape covers.
        if (pixels.width() == 400) {
            QCOMPARE(vector.pixel(100, 100), qRgb(220, 0, 0));
            QCOMPARE(vector.pixel(290, 100), qRgb(0, 0, 220));
            QCOMPARE(vector.pixel(100, 180), qRgb(0, 180, 0));
            QCOMPARE(qAlpha(vector.pixel(390, 10)), 0);
        }
    }

    // Every drawing kind as PNG: the long side as asked, the aspect kept.
    void pngAtTheLongSide_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("sizing");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QRgb>("centre");
        const QRgb green = qRgb(0, 200, 0);
        // 200 x 100 units at 1440 per inch is about 0.139 x 0.069 inch. At 96 per inch that is
        // 13.3 x 6.7, so 13 x 7 pixels.
        QTest::newRow("placeable wmf, own size") << "p.wmf" << makePlaceableWmf(200, 100, 1440, green) << QStringList{}
                                                 << QSize(13, 7) << green;
        QTest::newRow("placeable wmf, 300") << "p.wmf" << makePlaceableWmf(200, 100, 1440, green)
                                            << QStringList{"--size", "300"} << QSize(300, 150) << green;
        // The long side is the height here, so 64 goes to it and the width halves to 32.
        QTest::newRow("plain wmf, tall") << "t.wmf" << makePlainWmf(50, 100, green) << QStringList{"--size", "64"}
                                         << QSize(32, 64) << green;
        // A 1:2 frame, so the long side of 100 gives 50 x 100.
        QTest::newRow("emf") << "e.emf" << makeEmf(2540, 5080, green) << QStringList{"--size", "100"} << QSize(50, 100)
                             << green;
        QTest::newRow("svg") << "s.svg" << makeSvg("0 0 40 10", "<rect width='40' height='10' fill='#00c800'/>")
                             << QStringList{"--size", "200"} << QSize(200, 50) << green;
    }
    void pngAtTheLongSide()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, sizing);
        QFETCH(QSize, pixels);
        QFETCH(QRgb, centre);
        const QString in = write(name, bytes), out = dir.filePath(name + ".png");
        const Run r = run(QStringList{in, out} + sizing);
        QCOMPARE(r.status, 0);
        const QImage img(out, "png");
        QCOMPARE(img.size(), pixels);
        // The centre pixel must be exactly the fill colour, with no blending.
        QCOMPARE(img.pixel(img.width() / 2, img.height() / 2), centre);
    }

    // Records left out are told once a kind with their count; the picture is still written.
    void skippedRecordsAreCounted()
    {
        QByteArray recs;
        recs += emfRecord(39, {1, 0, cref(qRgb(0, 0, 200)), 0});
        recs += emfRecord(37, {1});
        recs += emfRecord(43, {0, 0, 100, 100});
        for (int i = 0; i < 3; ++i)
            recs += emfRecord(70, {8, 0x2B464D45u, 0});  // an EMF+ comment
        recs += emfRecord(70, {4, 0x12345678});           // a plain comment draws nothing
        recs += emfRecord(118, {0, 0, 0, 0});             // GRADIENTFILL, not played
        recs += emfRecord(118, {0, 0, 0, 0});
        recs += emfRecord(53, {0, 0, 0, 0});               // EXTFLOODFILL, not played
        recs += emfRecord(98, {1});                        // SETICMMODE draws nothing
        const QString emf = write("partly.emf", makeEmfOf(recs, 1000, 1000));
        const Run r = run({emf, dir.filePath("partly.png")});
        QCOMPARE(r.status, 0);
        // There is one line per kind, with its count. 118 is 0x0076 and 53 is 0x0035. The plain
        // comment and SETICMMODE produce no line at all.
        QCOMPARE(r.err, emf + ": EMF+ comments ignored (3)\n" + emf + ": unknown record 0x0076 (2)\n" + emf +
                            ": unknown record 0x0035 (1)\n");

        // Only EXTFLOODFILL is expected on stderr; ESCAPE passes without a report.
        QByteArray wmfRecs = wmfRecord(0x0548, {0, 0, 0, 0, 0}) + wmfRecord(0x0626, {1, 0});  // EXTFLOODFILL; ESCAPE
        const QString wmf = write("partly.wmf", makeWmf(wmfRecs, 100, 100, 2));
        const Run w = run({wmf, dir.filePath("partly.svg")});
        QCOMPARE(w.status, 0);
        QCOMPARE(w.err, wmf + ": unknown record 0x0548 (1)\n");
        // A skipped record still leaves a complete SVG behind.
        QVERIFY(QSvgRenderer(dir.filePath("partly.svg")).isValid());
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");  // after the input's name; empty for a usage error
        QTest::newRow("a bitmap is no drawing") << QStringList{"pic.bmp", "out.png"} << 1
                                                << ": not a WMF, EMF or SVG drawing\n";
        QTest::newRow("svg to svg") << QStringList{"logo.svg", "out.svg"} << 1 << ": already an SVG drawing\n";
        QTest::newRow("other output kind") << QStringList{"logo.svg", "out.jpg"} << 2 << QString();
        QTest::newRow("size zero") << QStringList{"logo.svg", "out.png", "--size", "0"} << 2 << QString();
        QTest::newRow("one file") << QStringList{"logo.svg"} << 2 << QString();
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, err);
        write("pic.bmp", makeBmp(patternImage(8, 8), 24));
        write("logo.svg", makeSvg("0 0 40 10", "<rect width='40' height='10'/>"));
        QStringList full;
        for (const QString& a : args)
            full << (a.contains(u'.') ? dir.filePath(a) : a);
        const Run r = run(full);
        QCOMPARE(r.status, status);
        if (err.isEmpty())
            QVERIFY(r.err.startsWith("usage: fernscope-icons"));
        else
            QCOMPARE(r.err, full.first() + err);
        // Every refusal must leave no output file behind, whether it is a usage error or an input
        // error.
        if (full.size() > 1)
            QVERIFY(!QFile::exists(full[1]));
    }

    // The installed program renders drawings with text without a display.
    void installedProgramRendersText()
    {
        const QString svg = write("text.svg", makeSvg("0 0 200 50", "<text x='5' y='30'>Fernscope</text>"));
        const QString emf = write("plain.emf", shapesEmf());
        for (const QStringList& args : {QStringList{"render", svg, dir.filePath("text.png")},
                                        QStringList{"render", emf, dir.filePath("plain.svg"), "--size", "64"}}) {
            QProcess p;
            // Runs the built program as its own process. The parent's Qt application, and any
            // display it holds, take no part.
            p.start(QStringLiteral(FERNSCOPE_ICONS_BIN), args);
            QVERIFY(p.waitForFinished(120000));
            // Any warning printed by Qt or by the player would make stderr non-empty and fail the
            // row.
            QCOMPARE(p.readAllStandardError(), QByteArray());
            QCOMPARE(p.exitCode(), 0);
        }
        QCOMPARE(QImage(dir.filePath("text.png")).size(), QSize(200, 50));
        // 64 on the long side of the 2:1 shapes drawing gives 64 x 32.
        QCOMPARE(QSvgRenderer(dir.filePath("plain.svg")).defaultSize(), QSize(64, 32));
    }
};

QTEST_MAIN(TestRender)
#include "tst_render.moc"
