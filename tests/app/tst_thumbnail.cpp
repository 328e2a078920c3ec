// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "formatfixtures.h"
#include "iconscli.h"
#include "metafixtures.h"
#include "thumbnail.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace fern;
using namespace fern::test;

namespace {
// A mark of another colour in the top-left corner shows orientation and which image it is.
QImage marked(int w, int h, QRgb colour)
{
    // The mark covers the top-left quarter on each side, so it never reaches the middle pixel. At
    // 64 x 64 it covers x and y below 16, while the centre is (32, 32). The centre checks
    // therefore read the fill colour, and the mark still shows a turn or a mirror.
    QImage img = solidImage(w, h, colour);
    for (int y = 0; y < h / 4; ++y)
        for (int x = 0; x < w / 4; ++x)
            img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

// Shading across, bands of alpha down and a fine check in one corner: scaling, averaging and
// alpha weighting all show in such a picture, and so does a turn or a mirror.
QImage shaded(int w, int h, bool alpha)
{
    // The pixels are written as plain ARGB32 values, so each pixel holds exactly the colour built
    // below.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With alpha, rows fall into four bands: y * 4 / h is 0 to 3, times 85. At h = 48,
            // rows 0-11 get alpha 0, rows 12-23 get 85, rows 24-35 get 170 and rows 36-47 get 255.
            // The top band is therefore fully transparent.
            const int a = alpha ? (y * 4 / h) * 85 : 255;
            // Red rises across the picture, blue falls across it and green rises down it. At w =
            // 48, x = 24 gives red 127 and blue 128.
            QRgb c = qRgba(x * 255 / w, y * 255 / h, 255 - x * 255 / w, a);
            // Only the top-left third holds the check. It uses 2 x 2 cells, and a cell is
            // near-white when (x/2 + y/2) is odd. Any turn or mirror moves it to another corner.
            if (x < w / 3 && y < h / 3 && (x / 2 + y / 2) % 2)
                c = qRgba(250, 250, 250, a);
            img.setPixel(x, y, c);
        }
    return img;
}

// A few colours only, for the paletted depths.
QImage paletted(int w, int h, int colours)
{
    // The table has eight entries, so colours must be from 1 to 8. Zero would divide by zero, and
    // more than eight would index past the table.
    static const QRgb palette[] = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(220, 0, 0),  qRgb(0, 200, 0),
                                   qRgb(0, 0, 220),   qRgb(220, 220, 0),   qRgb(0, 200, 200), qRgb(200, 0, 200)};
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, palette[(x / 3 + y / 5) % colours]);
    return img;
}

// Where a picture and the one it should equal differ by more than a little in any channel;
// transparent pixels agree whatever colour they hold. Empty when they agree.
QString differences(const QImage& got, const QImage& want, int tolerance)
{
    // Sizes are compared first, because the pixel loop reads both pictures at the same
    // coordinates.
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(got.width()).arg(got.height()).arg(want.width()).arg(want.height());
    // Both pictures are converted to ARGB32 so that pixel() compares like with like. This holds
    // whatever the PNG decoded to, such as indexed or 64-bit.
    const QImage a = got.convertToFormat(QImage::Format_ARGB32), b = want.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Pixels that are fully transparent in both pictures are skipped.
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            // The worst channel counts, alpha included. ff808080 against ff858080 gives d = 5,
            // which passes a tolerance of 6.
            const int d = std::max({qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)),
                                    qAbs(qAlpha(p) - qAlpha(q))});
            // Only the first pixel over the tolerance is reported, scanning row by row, with both
            // colours in hex.
            if (d > tolerance)
                return QStringLiteral("%1 at %2, %3; expected %4").arg(p, 8, 16).arg(x).arg(y).arg(q, 8, 16);
        }
    // An empty string means the pictures agree; callers test isEmpty().
    return {};
}

// The installed front end run as a file manager runs it, with the dynamic loader telling
// every shared library the process loads, the engine's included when the front end hands
// over to it (it keeps the process).
struct FrontEndRun {
    // The status stays -1 when the process is not finished within the timeout or ends abnormally.
    // An exit code of 0 or 1 can then never be matched by accident.
    int status = -1;
    QString err;
    // These are the library paths taken from the loader's log lines, in the order they were read.
    QStringList libraries;
    // This is true when any loaded library's path contains libQt6. A front end that did the work
    // alone leaves it false.
    bool loadedQt() const
    {
        return std::any_of(libraries.begin(), libraries.end(), [](const QString& l) { return l.contains("libQt6"); });
    }
};

// Runs the installed program with "thumbnail" and the given arguments as a child process. It
// gathers the exit status, standard error and every library the loader reports.
FrontEndRun runFrontEnd(const QStringList& args)
{
    // The log folder lives only until the function returns, so the logs are read before then.
    QTemporaryDir logs;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LD_DEBUG=files makes the glibc loader log each file it loads. LD_DEBUG_OUTPUT sends the log
    // to a file whose name gets the process id appended, which is why the folder is listed below
    // rather than one path opened.
    env.insert("LD_DEBUG", "files");
    env.insert("LD_DEBUG_OUTPUT", logs.filePath("loader"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(FERNSCOPE_ICONS_BIN), QStringList{"thumbnail"} + args);
    FrontEndRun r;
    // After 60 seconds the run is given up. The result keeps status -1 and no libraries, so the
    // callers' checks fail.
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    // Every log in the folder is read, one per process, so libraries loaded by any process started
    // there are counted.
    for (const QString& log : QDir(logs.path()).entryList(QDir::Files)) {
        QFile f(logs.filePath(log));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // A line such as "1234: file=libQt6Core.so.6 [0]; needed by ..." yields libQt6Core.so.6,
        // the text after "file=" up to the next space.
        for (const QByteArray& line : f.readAll().split('\n')) {
            const qsizetype at = line.indexOf("file=");
            if (at >= 0)
                r.libraries << QString::fromLocal8Bit(line.mid(at + 5, line.indexOf(' ', at) - at - 5));
        }
    }
    return r;
}

// The rightmost column holding ink (a dark pixel); -1 for none.
int inkRight(const QImage& img)
{
    // Columns are scanned from the right edge and each column from the top. The first pixel that
    // is both dark (grey below 128) and mostly opaque (alpha above 128) ends the search.
    for (int x = img.width() - 1; x >= 0; --x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128 && qAlpha(img.pixel(x, y)) > 128)
                return x;
    return -1;
}

// The family Qt draws with for a name or a generic kind.
QString drawnFamily(const QString& name, QFont::StyleHint hint = QFont::AnyStyle)
{
    // QFontInfo reports the family actually matched. A name that is not installed therefore
    // returns the fallback that the style hint steers to.
    QFont font(name);
    font.setStyleHint(hint);
    return QFontInfo(font).family();
}

// One pixel size serves the SVG's font-size, the measuring and the reference drawing, so all three
// lay out the same text alike.
constexpr int kTextSize = 40;

// Returns the fractional horizontal advance of the text in the family at kTextSize pixels.
qreal textWidth(const QString& family, const QString& text)
{
    QFont font(family);
    font.setPixelSize(kTextSize);
    return QFontMetricsF(font).horizontalAdvance(text);
}
}  // namespace

// The dir member holds every input fixture for as long as the test object lives. Each test makes
// its own temporary folder for outputs.
class TestThumbnail : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Writes the bytes under the given name in the shared folder and returns the path, which is
    // then passed as the input.
    QString write(const QString& name, const QByteArray& bytes) { return writeFixture(dir.path(), name, bytes); }
    // Holds the exit status and the standard error text of an in-process run.
    struct Run {
        int status;
        QString err;
    };
    // Calls the command-line entry point in this process with "thumbnail" before the arguments.
    // Standard output is collected but dropped.
    Run run(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        int status = runIconsCli(QStringList{"thumbnail"} + args, o, e);
        // QTextStream buffers its writes, so the stream is flushed before err is copied out;
        // otherwise the message could still be unwritten.
        e.flush();
        return {status, err};
    }
    // Nothing but the named files in the output folder: no temporary file left behind.
    static QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

private slots:
    // Each row gives an input file, a requested size, the exact thumbnail size wanted and the
    // colour its middle must show.
    void everyKindGivesAnImageWithinTheSizeKeepingItsAspect_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("size");
        // The larger side equals the requested size, unless the source is smaller, as the small
        // PNG row shows.
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QRgb>("centre");  // the colour in the middle of the thumbnail

        // The colours lie far apart, so the centre check with a tolerance of 8 tells which entry
        // or frame was used.
        const QRgb red = qRgb(220, 0, 0), green = qRgb(0, 200, 0), blue = qRgb(0, 0, 220);
        // The first group holds 16, 64 and 32 entries, and none reaches 256. The 64 x 64 green PNG
        // is taken, not enlarged, and the second group's 128 x 128 blue entry is ignored.
        QTest::newRow("library: first group's largest entry")
            << "shell.dll"
            << makePe({{icoImage(marked(16, 16, red), 8), pngImage(marked(64, 64, green)), icoImage(marked(32, 32, blue), 24)},
                       {pngImage(marked(128, 128, blue))}},
                      false)
            << 256 << QSize(64, 64) << green;
        // At 24, the 32 x 32 red entry is the smallest of at least 24 pixels, so it is scaled down
        // to 24 x 24.
        QTest::newRow("16-bit executable: the smallest entry at least the size, scaled down")
            << "old.exe" << makeNe({{icoImage(marked(32, 32, red), 4), icoImage(marked(48, 48, green), 8)}}) << 24
            << QSize(24, 24) << red;
        // Two entries are 32 x 32: a 4-bit red one and a 32-bit green one. The deeper green one
        // must win, while 16, 48 and 256 do not match the size.
        QTest::newRow("icon file: the deepest of the entries of the size")
            << "deep.ico"
            << makeIco({icoImage(marked(16, 16, red), 8), icoImage(marked(32, 32, red), 4),
                        icoImage(marked(32, 32, green), 32), icoImage(marked(48, 48, red), 32),
                        pngImage(marked(256, 256, blue))})
            << 32 << QSize(32, 32) << green;
        // At 96, the 32 and 48 entries are too small, so the 256 x 256 PNG is scaled down to 96.
        QTest::newRow("library: a PNG entry when it is the one at least the size")
            << "big.dll"
            << makePe({{icoImage(marked(32, 32, red), 32), pngImage(marked(256, 256, green)),
                        icoImage(marked(48, 48, red), 32)}},
                      true)
            << 96 << QSize(96, 96) << green;
        QTest::newRow("16-bit executable: a PNG entry")
            << "png16.exe" << makeNe({{icoImage(marked(16, 16, red), 4), pngImage(marked(64, 64, blue))}}) << 64
            << QSize(64, 64) << blue;
        // At 128, only the 256 x 256 PNG is large enough.
        QTest::newRow("icon file: the one entry at least the size")
            << "app.ico" << makeIco({icoImage(marked(32, 32, blue), 32), pngImage(marked(256, 256, green))}) << 128
            << QSize(128, 128) << green;
        // Neither the 32 nor the 48 entry reaches 128, so the 48 x 48 entry is kept at its own
        // size.
        QTest::newRow("cursor: none as large as the size, the largest")
            << "arrow.cur" << makeIco({icoImage(marked(32, 32, red), 8), icoImage(marked(48, 48, blue), 8)}, true) << 128
            << QSize(48, 48) << blue;
        // The two frames differ in colour, red then blue, so the red centre shows the first frame
        // was used.
        QTest::newRow("animated cursor: first frame")
            << "busy.ani"
            << makeAni({makeIco({icoImage(marked(32, 32, red), 24)}, true), makeIco({icoImage(marked(32, 32, blue), 24)}, true)})
            << 128 << QSize(32, 32) << red;
        // The 100 by 50 frame is 2 : 1, which gives 128 x 64 at size 128.
        QTest::newRow("placeable metafile played at the size")
            << "chart.wmf" << makePlaceableWmf(100, 50, 1000, green) << 128 << QSize(128, 64) << green;
        // 2540 by 5080 is 1 : 2, which gives 50 x 100 at size 100.
        QTest::newRow("enhanced metafile played at the size")
            << "chart.emf" << makeEmf(2540, 5080, blue) << 100 << QSize(50, 100) << blue;
        // The 40 by 10 view box, played at 200, gives 200 x 50.
        QTest::newRow("svg played at the size")
            << "logo.svg" << makeSvg("0 0 40 10", "<rect width='40' height='10' fill='#dc0000'/>") << 200
            << QSize(200, 50) << red;
        // 256 x 170.67, rounded to the nearer row.
        QTest::newRow("jpeg reduced") << "photo.jpg" << encodeWithQt(solidImage(1200, 800, green), "jpeg", 90) << 256
                                      << QSize(256, 171) << green;
        // The view box is 1 : 2, which gives 32 x 64 at size 64.
        QTest::newRow("svg whose size is a fraction of HIMETRIC")
            << "tall.svg" << makeSvg("0 0 40 80", "<rect width='40' height='80' fill='#dc0000'/>") << 64
            << QSize(32, 64) << red;
        // 30 x 60 at size 20 gives 10 x 20.
        QTest::newRow("bmp portrait") << "tall.bmp" << makeBmp(solidImage(30, 60, blue), 24) << 20 << QSize(10, 20)
                                      << blue;
        // The picture is smaller than the size on both sides, so it keeps 10 x 5.
        QTest::newRow("small png is not enlarged")
            << "dot.png" << encodeWithQt(solidImage(10, 5, red), "png") << 128 << QSize(10, 5) << red;
        // 400 x 100 at size 128 gives 128 x 32.
        QTest::newRow("webp") << "wide.webp" << encodeWithQt(solidImage(400, 100, red), "webp") << 128
                              << QSize(128, 32) << red;
        // 90 x 300 at size 60 gives 60 * 90 / 300 = 18 columns.
        QTest::newRow("tiff") << "scan.tif" << encodeWithQt(solidImage(90, 300, green), "tiff") << 60
                              << QSize(18, 60) << green;
    }
    void everyKindGivesAnImageWithinTheSizeKeepingItsAspect()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, size);
        QFETCH(QSize, expected);
        QFETCH(QRgb, centre);
        const QString input = write(name, bytes);
        // The output folder is new, so the final listing shows only what this run left.
        QTemporaryDir out;
        const QString output = out.filePath("thumb.png");
        Run r = run({input, output, QString::number(size)});
        // Standard error is compared before the status, so a failure prints the engine's message.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QFile f(output);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first 8 bytes must be the PNG signature, which shows the output is PNG and not some
        // other format.
        QVERIFY(f.read(8) == "\x89PNG\r\n\x1a\n");
        QImage thumb(output, "png");
        QCOMPARE(thumb.size(), expected);
        // Only the middle pixel is read: the marks at the top-left never reach it, so it shows the
        // fill of the chosen source.
        const QRgb mid = thumb.pixel(thumb.width() / 2, thumb.height() / 2);
        // Each colour channel may be off by at most 8, and the pixel must be fully opaque.
        QVERIFY2(qAbs(qRed(mid) - qRed(centre)) <= 8 && qAbs(qGreen(mid) - qGreen(centre)) <= 8 &&
                     qAbs(qBlue(mid) - qBlue(centre)) <= 8 && qAlpha(mid) == 255,
                 qPrintable(QString::number(mid, 16)));
        QCOMPARE(filesIn(out.path()), QStringList{"thumb.png"});
    }

    // withoutQt is true where the front end must finish alone, with no Qt library loaded; false
    // rows are handed to the engine.
    void frontEndMakesWhatTheEngineMakes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("withoutQt");  // made by the front end itself

        // Masking each pixel with 0xFFFFFF keeps its colour and clears its alpha byte, so the
        // 32-bit entry's alpha is zero everywhere.
        QImage unset = shaded(48, 48, false);  // colours whose alpha bytes are all zero
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                unset.setPixel(x, y, unset.pixel(x, y) & 0xFFFFFFu);
        // The ring is white where the distance |x - 24| + |y - 24| exceeds 20 and black inside.
        // (0, 0) lies at 48, so it is white; (24, 10) lies at 14, so it is black.
        QImage ring(48, 48, QImage::Format_ARGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                ring.setPixel(x, y, qAbs(x - 24) + qAbs(y - 24) > 20 ? 0xFFFFFFFFu : 0xFF000000u);
        QTest::newRow("icon: 1-bit with its mask") << "mono.ico" << makeIco({icoImage(paletted(48, 48, 2), 1, &ring)}) << 32 << true;
        QTest::newRow("icon: 4-bit, not scaled") << "four.ico" << makeIco({icoImage(paletted(32, 32, 8), 4, &ring)}) << 32 << true;
        // The 48 x 48 entry must be reduced to 20.
        QTest::newRow("icon: 8-bit scaled down") << "eight.ico" << makeIco({icoImage(paletted(48, 48, 8), 8)}) << 20 << true;
        QTest::newRow("icon: 24-bit with its mask") << "true.ico" << makeIco({icoImage(shaded(48, 48, false), 24, &ring)}) << 40 << true;
        QTest::newRow("icon: 32-bit alpha") << "alpha.ico" << makeIco({icoImage(shaded(64, 64, true), 32)}) << 24 << true;
        QTest::newRow("icon: 32-bit whose alpha is zero throughout, the mask decides")
            << "zero.ico" << makeIco({icoImage(unset, 32, &ring)}) << 48 << true;
        // At 100, the 32 x 32 entry is too small, so the 256 x 256 PNG with alpha is used.
        QTest::newRow("icon: PNG entry with alpha, reduced by blocks")
            << "big.ico" << makeIco({icoImage(shaded(32, 32, false), 24), pngImage(shaded(256, 256, true))}) << 100 << true;
        QTest::newRow("cursor") << "hand.cur" << makeIco({icoImage(shaded(32, 32, false), 24, &ring)}, true) << 16 << true;
        QTest::newRow("animated cursor: first frame, its 32 x 32 entry")
            << "wait.ani"
            << makeAni({makeIco({icoImage(shaded(48, 48, true), 32), icoImage(paletted(32, 32, 4), 8)}, true),
                        makeIco({icoImage(shaded(32, 32, false), 24)}, true)})
            << 64 << true;
        // The first group offers 16, 128 and 64; the front end and the engine must settle on the
        // same one.
        QTest::newRow("library: first group, the entry at least the size")
            << "lib.dll"
            << makePe({{icoImage(paletted(16, 16, 4), 4), pngImage(shaded(128, 128, true)), icoImage(shaded(64, 64, true), 32)},
                       {icoImage(shaded(32, 32, false), 24)}},
                      true)
            << 48 << true;
        QTest::newRow("16-bit executable") << "old.exe" << makeNe({{icoImage(paletted(32, 32, 8), 4, &ring), icoImage(shaded(48, 48, false), 24)}}) << 40 << true;
        // The two bitmaps differ in how far they lie from the size: 90 x 50 is close to 64, while
        // 400 x 300 is far above it.
        QTest::newRow("bmp: near the size, decoded whole") << "near.bmp" << makeBmp(shaded(90, 50, false), 24) << 64 << true;
        QTest::newRow("bmp: averaged as read") << "far.bmp" << makeBmp(shaded(400, 300, false), 24) << 64 << true;
        QTest::newRow("bmp: run-length 8-bit") << "rle.bmp" << makeBmp(paletted(200, 150, 8), 8, DibForm::Rle) << 48 << true;
        QTest::newRow("bmp: 5-6-5 bit fields") << "565.bmp" << makeBmp(shaded(160, 100, false), 16, DibForm::Bitfields565) << 50 << true;
        QTest::newRow("bmp: top-down 4-bit") << "down.bmp" << makeBmp(paletted(120, 80, 8), 4, DibForm::TopDown) << 60 << true;
        QTest::newRow("bmp: core header 1-bit") << "core.bmp" << makeBmp(paletted(64, 64, 2), 1, DibForm::Core) << 30 << true;
        QTest::newRow("bmp: V5 with alpha") << "v5.bmp" << makeBmp(shaded(200, 120, true), 32, DibForm::V5Alpha) << 70 << true;
        QTest::newRow("jpeg") << "photo.jpg" << encodeWithQt(shaded(600, 400, false), "jpeg", 90) << 128 << true;
        QTest::newRow("webp: lossy, reduced by libwebp's scaler")
            << "photo.webp" << encodeWithQt(shaded(500, 300, false), "webp", 80) << 64 << true;
        QTest::newRow("webp: lossless with alpha") << "clear.webp" << encodeWithQt(shaded(300, 200, true), "webp", 100) << 90 << true;
        // Where the front end is not sure to choose as the engine does, the engine makes it.
        IcoImage damaged = icoImage(shaded(32, 32, true), 32);
        damaged.data.truncate(40);
        QTest::newRow("icon whose best entry is damaged: the engine takes the next")
            << "hurt.ico" << makeIco({icoImage(paletted(16, 16, 4), 4), damaged}) << 32 << false;
        // The steps list frame 1 before frame 0, so the first step shows the second frame.
        QTest::newRow("animated cursor whose first step shows a later frame")
            << "seq.ani"
            << makeAni({makeIco({icoImage(paletted(32, 32, 4), 8)}, true), makeIco({icoImage(shaded(32, 32, false), 24)}, true)}, {1, 0})
            << 32 << false;
        QTest::newRow("png: small, scaled") << "pic.png" << encodeWithQt(shaded(100, 60, true), "png") << 48 << true;
        QTest::newRow("png: alpha, reduced by blocks as inflated")
            << "clear.png" << encodeWithQt(shaded(400, 300, true), "png") << 64 << true;
        // RGBX64 makes Qt write 16 bits per channel.
        QTest::newRow("png: 16-bit RGB") << "deep.png"
                                         << encodeWithQt(shaded(300, 200, false).convertToFormat(QImage::Format_RGBX64), "png")
                                         << 70 << true;
        // Indexed8 makes Qt write a palette PNG.
        QTest::newRow("png: palette") << "few.png" << encodeWithQt(paletted(240, 160, 8).convertToFormat(QImage::Format_Indexed8), "png")
                                      << 50 << true;
    }
    void frontEndMakesWhatTheEngineMakes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, size);
        QFETCH(bool, withoutQt);
        const QString input = write(name, bytes);
        QTemporaryDir out;
        // The front end runs as a separate process, with its loaded libraries logged.
        const FrontEndRun front = runFrontEnd({input, out.filePath("front.png"), QString::number(size)});
        QCOMPARE(front.err, QString());
        QCOMPARE(front.status, 0);
        // An empty list means the loader's logs were not found, and then loadedQt() would prove
        // nothing.
        QVERIFY(!front.libraries.isEmpty());  // the loader's report was read
        QCOMPARE(front.loadedQt(), !withoutQt);
        // The engine runs in this process on the same input and size, writing beside the front
        // end's output.
        QCOMPARE(run({input, out.filePath("engine.png"), QString::number(size)}).status, 0);
        const QImage made(out.filePath("front.png"), "png"), expected(out.filePath("engine.png"), "png");
        QVERIFY(!expected.isNull());
        // Each channel may differ by up to 6, and pixels that are transparent in both outputs are
        // ignored.
        const QString diff = differences(made, expected, 6);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // What the engine reports, the front end reports: it hands every failure over.
    void frontEndFailsAsTheEngineFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The output is resolved inside the fresh folder made by the test, which also holds a
        // subfolder named folder.
        QTest::addColumn<QString>("output");  // relative to a fresh folder
        const QByteArray jpeg = encodeWithQt(shaded(300, 200, false), "jpeg", 90);
        // Only the first 20 bytes of a whole JPEG are kept.
        QTest::newRow("jpeg without its frame") << "cut.jpg" << jpeg.left(20) << "t.png";
        QTest::newRow("jpeg of noise after its start") << "noise.jpg" << QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(300, 'x') << "t.png";
        // 2000 bytes cannot hold 300 x 200 pixels at 3 bytes each, which come to 180,000 bytes.
        QTest::newRow("bmp whose pixels are missing") << "short.bmp" << makeBmp(shaded(300, 200, false), 24).left(2000) << "t.png";
        const QByteArray png = encodeWithQt(shaded(300, 200, true), "png");
        QTest::newRow("png cut short") << "cut.png" << png.left(png.size() / 2) << "t.png";
        QByteArray damagedPng = png;
        // XOR with 0x55 changes the byte 40 places past the first IDAT tag whatever its value,
        // inside that chunk's data, so the chunk no longer matches its checksum.
        damagedPng[png.indexOf("IDAT") + 40] = char(damagedPng[png.indexOf("IDAT") + 40] ^ 0x55);
        QTest::newRow("png with damaged pixels") << "bad.png" << damagedPng << "t.png";
        const QByteArray webp = encodeWithQt(shaded(300, 200, false), "webp", 80);
        QTest::newRow("webp cut short") << "cut.webp" << webp.left(webp.size() / 2) << "t.png";
        QTest::newRow("icon with no readable entry") << "void.ico" << QByteArray("\0\0\1\0\1\0", 6) + QByteArray(16, '\xFF') << "t.png";
        QTest::newRow("output folder missing") << "fine.bmp" << makeBmp(shaded(40, 40, false), 24) << "none/t.png";
        // The output path names the subfolder made before the runs.
        QTest::newRow("output is a folder") << "fine.ico" << makeIco({icoImage(shaded(16, 16, true), 32)}) << "folder";
    }
    void frontEndFailsAsTheEngineFails()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, output);
        const QString input = write(name, bytes);
        QTemporaryDir out;
        // The subfolder exists before either run, so the output-is-a-folder row has something to
        // collide with. The final listing then expects it alone.
        QVERIFY(QDir(out.path()).mkdir("folder"));
        // The front end runs before the engine, and both get the same output path.
        const FrontEndRun front = runFrontEnd({input, out.filePath(output), "64"});
        const Run engine = run({input, out.filePath(output), "64"});
        QCOMPARE(engine.status, 1);
        QCOMPARE(front.status, 1);
        // The messages must match word for word, as both name the same input or output path.
        QCOMPARE(front.err, engine.err);
        // The listing must show only the subfolder, so neither run left a partial or temporary
        // file.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"folder"});
    }

    void largeBitmapsAreAveragedNotSampled_data()
    {
        // Fine detail: one-pixel checks of black and white, or red columns between transparent
        // ones. Sampling would give black, white or bare red; averaging gives the mean.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRgb>("mean");
        // Both pictures are 400 x 200, which at size 60 becomes 60 x 30. Each thumbnail pixel then
        // covers many source pixels.
        QImage checks(400, 200, QImage::Format_ARGB32);
        QImage columns(400, 200, QImage::Format_ARGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x) {
                checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
                columns.setPixel(x, y, x % 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 0, 0));
            }
        // Black and white in equal parts average to 127.5, which comes out as 127 or 128 within
        // the tolerance.
        QTest::newRow("checks in a bmp") << makeBmp(checks, 24) << qRgba(127, 127, 127, 255);
        // Averaging weighted by alpha keeps the colour of the opaque red columns and halves the
        // alpha. Transparent (0, 0, 0, 0) beside (255, 0, 0, 255) gives (255, 0, 0) at alpha 127;
        // a plain mean would give (127, 0, 0, 127).
        QTest::newRow("transparent columns in a tiff") << encodeWithQt(columns, "tiff") << qRgba(255, 0, 0, 127);
        QTest::newRow("transparent columns in a png") << encodeWithQt(columns, "png") << qRgba(255, 0, 0, 127);
    }
    void largeBitmapsAreAveragedNotSampled()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QRgb, mean);
        // The same .bin name serves all three formats, so the kind must come from the content.
        const QString input = write("fine.bin", bytes);
        QTemporaryDir out;
        QCOMPARE(run({input, out.filePath("t.png"), "60"}).status, 0);
        const QImage thumb = QImage(out.filePath("t.png")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(thumb.size(), QSize(60, 30));
        // Every pixel is checked, so one sampled pixel anywhere would fail the test.
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x) {
                const QRgb p = thumb.pixel(x, y);
                QVERIFY2(qAbs(qRed(p) - qRed(mean)) <= 6 && qAbs(qGreen(p) - qGreen(mean)) <= 6 &&
                             qAbs(qBlue(p) - qBlue(mean)) <= 6 && qAbs(qAlpha(p) - qAlpha(mean)) <= 6,
                         qPrintable(QStringLiteral("%1 at %2, %3").arg(p, 8, 16).arg(x).arg(y)));
            }
    }

    void unreadableInputWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << "notes.txt" << QByteArray("plain words\n") << "Invalid picture";
        // A program image with no icon groups gives nothing to show.
        QTest::newRow("program without icons") << "tool.exe" << makePe({}, false) << "Invalid picture";
        QTest::newRow("empty") << "empty.png" << QByteArray() << "Invalid picture";
        const QByteArray png = encodeWithQt(noiseImage(64, 64), "png");
        QTest::newRow("truncated png") << "cut.png" << png.left(png.size() / 2) << "Invalid picture";
        QByteArray damagedPng = png;
        damagedPng[png.indexOf("IDAT") + 40] = char(damagedPng[png.indexOf("IDAT") + 40] ^ 0x55);
        QTest::newRow("png with damaged pixels") << "bad.png" << damagedPng << "Invalid picture";
        // The same noise picture in each format is both cut in half and reduced to its first 16
        // bytes.
        for (const char* format : {"webp", "tiff"}) {
            const QByteArray bytes = encodeWithQt(noiseImage(300, 200), format, 80);
            QTest::addRow("truncated %s", format) << QStringLiteral("cut.%1").arg(format) << bytes.left(bytes.size() / 2)
                                                  << "Invalid picture";
            QTest::addRow("%s header alone", format)
                << QStringLiteral("head.%1").arg(format) << bytes.left(16) << "Invalid picture";
        }
        // An empty name marks the missing-file row: the test then passes a path that is never
        // written.
        QTest::newRow("missing") << "" << QByteArray() << "File not found";
    }
    void unreadableInputWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // A gone.ico path in the shared folder is never created, so the input does not exist.
        const QString input = name.isEmpty() ? dir.filePath("gone.ico") : write(name, bytes);
        QTemporaryDir out;
        // A thumbnail already there stays as it was.
        const QString output = writeFixture(out.path(), "thumb.png", "earlier");
        Run r = run({input, output, "128"});
        QCOMPARE(r.status, 1);
        // The message is the input path, a colon and space, the text and a newline, with nothing
        // more.
        QCOMPARE(r.err, input + ": " + message + '\n');
        QFile f(output);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        QCOMPARE(filesIn(out.path()), QStringList{"thumb.png"});
    }

    // A library whose icons come first and gigabytes after them (sparse: no disk is taken): no
    // limit on the file's size refuses it, since only its directories and one image are read.
    void aFileOfAnySizeIsRead()
    {
        // The entries are 16 x 16 and 64 x 64, and at size 48 the 64 x 64 green entry is scaled
        // down.
        const QString input = write("huge.dll", makePe({{icoImage(marked(16, 16, qRgb(0, 0, 220)), 24),
                                                          icoImage(marked(64, 64, qRgb(0, 200, 0)), 32)}},
                                                        false));
        // The file is extended to 6 << 30 bytes, 6 GiB, after the icon data. The added bytes are
        // zeros.
        QVERIFY(QFile::resize(input, qint64(6) << 30));
        QTemporaryDir out;
        const QString output = out.filePath("huge.png");
        const Run r = run({input, output, "48"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        const QImage thumb(output, "png");
        QCOMPARE(thumb.size(), QSize(48, 48));
        // The centre maps to about (32, 32) of the 64 x 64 entry, outside its 16 x 16 white mark,
        // so the exact green is expected.
        QCOMPARE(thumb.pixel(24, 24), qRgb(0, 200, 0));
        // The large file is removed here, but the shared folder would also remove it when the
        // object is destroyed.
        QFile::remove(input);
    }

    // The front end maps the file and reads only the directories and the one image it shows:
    // its peak memory stays that of a small program however large the library.
    void theFrontEndReadsOnlyTheIconOfAHugeLibrary()
    {
        if (!QFile::exists("/usr/bin/time"))
            QSKIP("needs /usr/bin/time for the peak memory of a child");
        const QString input = write("vast.dll", makePe({{icoImage(shaded(48, 48, true), 32), pngImage(shaded(256, 256, true))}},
                                                       true));
        // The library is grown to 6 GiB, so reading it whole would show in the peak memory.
        QVERIFY(QFile::resize(input, qint64(6) << 30));
        QTemporaryDir out;
        QProcess p;
        // With -f %M, GNU time prints the child's maximum resident set size in kilobytes as the
        // last line of standard error.
        p.start("/usr/bin/time", {"-f", "%M", QStringLiteral(FERNSCOPE_ICONS_BIN), "thumbnail", input,
                                  out.filePath("vast.png"), "128"});
        QVERIFY(p.waitForFinished(120000));
        // The 6 GiB file is removed before any check, so a failed check does not leave it behind.
        QFile::remove(input);
        QCOMPARE(p.exitCode(), 0);
        // Only the last line is read, because the program's own messages may come before time's
        // figure.
        const QList<QByteArray> lines = p.readAllStandardError().trimmed().split('\n');
        const int peakKb = lines.last().toInt();
        // 32 * 1024 kilobytes is 32 MiB, the ceiling for the peak.
        QVERIFY2(peakKb > 0 && peakKb < 32 * 1024, lines.last().constData());
        // Of the 48 and 256 entries, only the 256 x 256 PNG reaches 128, and it is scaled to 128 x
        // 128.
        QCOMPARE(QImage(out.filePath("vast.png")).size(), QSize(128, 128));
    }

    void unwritableOutputIsAFailure()
    {
        const QString input = write("fine.bmp", makeBmp(solidImage(8, 8, qRgb(1, 2, 3)), 24));
        // The folder in the output path does not exist, so the output cannot be created.
        const QString output = dir.filePath("no-such-folder/thumb.png");
        Run r = run({input, output, "64"});
        QCOMPARE(r.status, 1);
        // The message must begin with the output path, marking which side failed.
        QVERIFY(r.err.startsWith(output + ": "));
        QVERIFY(!QFile::exists(output));
    }

    // Each row is an argument list that must be refused before any file is opened.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no size") << QStringList{"in.ico", "out.png"};
        QTest::newRow("size not a number") << QStringList{"in.ico", "out.png", "big"};
        QTest::newRow("size zero") << QStringList{"in.ico", "out.png", "0"};
        QTest::newRow("size negative") << QStringList{"in.ico", "out.png", "-5"};
        QTest::newRow("size beyond the largest") << QStringList{"in.ico", "out.png", "5000"};
        QTest::newRow("one argument too many") << QStringList{"in.ico", "out.png", "64", "extra"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QTemporaryDir out;
        Run r = run(args);
        // Usage errors exit with 2, apart from the 1 of failed inputs or outputs.
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.startsWith("usage: fernscope-icons"));
        QVERIFY(r.err.contains("fernscope-icons thumbnail INPUT OUTPUT SIZE"));
    }

    void onlyDrawingsAskForFonts_data()
    {
        // A file taken for a bitmap or icons starts the engine without a GUI application, where
        // drawing text would crash: no drawing may be taken for one.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("mayDrawText");
        QTest::newRow("bmp") << makeBmp(solidImage(4, 4, 0), 24) << false;
        QTest::newRow("png") << encodeWithQt(solidImage(4, 4, 0), "png") << false;
        QTest::newRow("jpeg") << encodeWithQt(solidImage(4, 4, 0), "jpeg") << false;
        QTest::newRow("gif") << makeGif(solidImage(4, 4, 0)) << false;
        QTest::newRow("webp") << encodeWithQt(solidImage(4, 4, 0), "webp") << false;
        QTest::newRow("tiff") << encodeWithQt(solidImage(4, 4, 0), "tiff") << false;
        QTest::newRow("ico") << makeIco({icoImage(solidImage(16, 16, 0), 4)}) << false;
        QTest::newRow("cur") << makeIco({icoImage(solidImage(16, 16, 0), 4)}, true) << false;
        QTest::newRow("ani") << makeAni({makeIco({icoImage(solidImage(16, 16, 0), 4)}, true)}) << false;
        // An executable counts among the icon kinds even with no icon groups.
        QTest::newRow("executable") << makePe({}, true) << false;
        QTest::newRow("placeable wmf") << makePlaceableWmf(10, 10, 1000, 0) << true;
        QTest::newRow("plain wmf") << makePlainWmf(10, 10, 0) << true;
        QTest::newRow("emf") << makeEmf(100, 100, 0) << true;
        QTest::newRow("svg") << makeSvg("0 0 1 1", "") << true;
        // Unknown content and an empty file both count as drawings, so only recognised bitmap and
        // icon heads start without a GUI application.
        QTest::newRow("anything else") << QByteArray("hello") << true;
        QTest::newRow("nothing") << QByteArray() << true;
    }
    void onlyDrawingsAskForFonts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, mayDrawText);
        // Only the first 16 bytes are passed, so the decision must rest on them alone.
        const QByteArray head = bytes.left(16);  // what the engine reads before it starts
        // ByteView wraps the head's bytes and length without a trailing terminator.
        QCOMPARE(thumbnailMayDrawText(ByteView(head.constData(), size_t(head.size()))), mayDrawText);
    }

    // Drawings name a list of families, best first. The text is drawn in the first one
    // installed (else in the desktop's sans-serif): laid out for that font, it ends where the
    // drawing's box allows, neither cut short by the thumbnail's edge nor shorter.
    void svgTextIsDrawnInTheFontItNames_data()
    {
        QTest::addColumn<QString>("families");  // as the drawing names them
        QTest::addColumn<QString>("drawn");     // the family the text must be drawn in
        QTest::addColumn<QString>("text");
        // This is the family Qt actually uses for sans-serif, which is what an unmatched list
        // falls back to.
        const QString sans = drawnFamily("sans-serif", QFont::SansSerif);
        const QString mono = drawnFamily("monospace", QFont::Monospace);
        // The row is added only when monospace resolves differently; otherwise it could not tell
        // the list's choice from the fallback.
        if (mono != sans)
            QTest::newRow("a list: its first installed family")
                << QStringLiteral("'No Such Face', %1, sans-serif").arg(mono) << mono << "Request iiii";
        // A face narrower than the fallback: drawn in the fallback, the end would be cut.
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isFixedPitch(family) &&
                drawnFamily(family) == family && textWidth(family, "Request") < textWidth(sans, "Request") * 0.94) {
                QTest::newRow("a list whose face is narrower than the fallback")
                    << QStringLiteral("&quot;No Such Face&quot;, '%1', serif").arg(family) << family << "Request";
                break;
            }
        }
        QTest::newRow("nothing installed: the desktop's sans-serif") << "No Such Face" << sans << "Request";
    }
    void svgTextIsDrawnInTheFontItNames()
    {
        QFETCH(QString, families);
        QFETCH(QString, drawn);
        QFETCH(QString, text);
        // The box holds the 4-unit start of the text, its advance and 6 units of slack. An advance
        // of 150.2 gives ceil(160.2) = 161.
        const int width = int(std::ceil(4 + textWidth(drawn, text) + 6));
        const QString input = write(
            "label.svg", makeSvg(QStringLiteral("0 0 %1 60").arg(width),
                                 QStringLiteral("<rect width='%1' height='60' fill='#ffffff'/>"
                                                "<text x='4' y='45' font-size='%2' font-family=\"%3\">%4</text>")
                                     .arg(width)
                                     .arg(kTextSize)
                                     .arg(families, text)));
        QTemporaryDir out;
        QCOMPARE(run({input, out.filePath("t.png"), "256"}).status, 0);
        const QImage thumb = QImage(out.filePath("t.png")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(thumb.width(), 256);

        // The same text drawn with the font itself, at the thumbnail's scale.
        QImage expected(thumb.size(), QImage::Format_ARGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            // The scale is the same factor the thumbnail applies to the box: 256 / 161, about
            // 1.59, for a 161-unit width.
            painter.scale(256.0 / width, 256.0 / width);
            QFont font(drawn);
            font.setPixelSize(kTextSize);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(4, 45), text);
        }
        // Both pictures are compared by where their rightmost dark pixel lies.
        const int end = inkRight(thumb), expectedEnd = inkRight(expected);
        // The ends may differ by 3 columns. A narrower or wider face would move the end by more.
        QVERIFY2(qAbs(end - expectedEnd) <= 3, qPrintable(QStringLiteral("ink ends at %1, not %2").arg(end).arg(expectedEnd)));
        // White beyond the text's end, up to the edge: nothing ran out of the picture.
        QVERIFY2(end < thumb.width() - 3, qPrintable(QString::number(end)));
    }

    // Each thumbnail loads at most the one Qt image plugin of its file's kind, known from the
    // file's first bytes; the kinds decoded by their own libraries, none. The dynamic linker
    // reports every library it starts.
    void onlyThePluginOfTheFileKindIsLoaded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("plugins");
        // One noise picture serves every format, so the rows differ only in the file's kind.
        const QImage picture = noiseImage(300, 200);
        // The GIF row alone expects a plugin: libqgif, and nothing more.
        QTest::newRow("gif") << "a.gif" << makeGif(solidImage(40, 30, qRgb(0, 0, 200))) << QStringList{"libqgif"};
        QTest::newRow("png") << "a.png" << encodeWithQt(picture, "png") << QStringList{};
        QTest::newRow("webp") << "a.webp" << encodeWithQt(picture, "webp", 80) << QStringList{};
        QTest::newRow("tiff") << "a.tif" << encodeWithQt(picture, "tiff") << QStringList{};
        // A cut WebP still loads no plugin, even when decoding fails.
        QTest::newRow("damaged webp") << "bad.webp" << encodeWithQt(picture, "webp", 80).left(100) << QStringList{};
        QTest::newRow("svg") << "a.svg" << makeSvg("0 0 40 10", "<rect width='40' height='10' fill='#dc0000'/>")
                             << QStringList{};
    }
    void onlyThePluginOfTheFileKindIsLoaded()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, plugins);
        const QString input = write(name, bytes);
        QTemporaryDir out;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without LD_DEBUG_OUTPUT, the loader's log goes to standard error, mixed with the
        // program's own messages.
        env.insert("LD_DEBUG", "files");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FERNSCOPE_ICONS_BIN), {"thumbnail", input, out.filePath("t.png"), "64"});
        QVERIFY(p.waitForFinished(30000));
        const QString report = QString::fromLocal8Bit(p.readAllStandardError());
        // "calling init" lines show the loader logged its work; without them an empty list would
        // pass unearned.
        QVERIFY2(report.contains("calling init"), "the dynamic linker reports nothing here");
        QStringList loaded;
        // The pattern captures the base name of each library initialised from an imageformats
        // folder, such as libqgif.
        static const QRegularExpression plugin(QStringLiteral("calling init: \\S*/imageformats/(\\w+)\\.so"));
        for (auto it = plugin.globalMatch(report); it.hasNext();)
            loaded << it.next().captured(1);
        // Each plugin is counted once, and the list is compared in order.
        loaded.removeDuplicates();
        QCOMPARE(loaded, plugins);
    }

    void installedProgramMakesThumbnailsWithoutADisplay()
    {
        // As a file manager runs it: through the front end, with no display and the exit status
        // as the only report. The drawing holds text, which needs fonts.
        const QString input = write("label.svg", makeSvg("0 0 64 32", "<rect width='64' height='32' fill='#0000dc'/>"
                                                                       "<text x='4' y='20' font-size='12'>Fern</text>"));
        QTemporaryDir out;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With both display variables removed, no window system can be reached.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");  // the engine must not depend on it
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FERNSCOPE_ICONS_BIN), {"thumbnail", input, out.filePath("t.png"), "48"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // The 64 by 32 box at 48 gives 48 x 24, and a crash while drawing the text would give a
        // non-zero exit.
        QCOMPARE(QImage(out.filePath("t.png")).size(), QSize(48, 24));
        // A bitmap is made without a GUI application.
        const QString photo = write("photo.jpg", encodeWithQt(solidImage(900, 600, qRgb(0, 200, 0)), "jpeg", 90));
        QProcess bitmap;
        bitmap.setProcessEnvironment(env);
        bitmap.start(QStringLiteral(FERNSCOPE_ICONS_BIN), {"thumbnail", photo, out.filePath("p.png"), "128"});
        QVERIFY(bitmap.waitForFinished(30000));
        QCOMPARE(bitmap.exitCode(), 0);
        // 900 x 600 at 128 gives 128 * 600 / 900 = 85.33, which becomes 85.
        QCOMPARE(QImage(out.filePath("p.png")).size(), QSize(128, 85));
        // This run keeps the normal environment; a missing input must give exit status 1 and no
        // output file.
        QProcess bad;
        bad.start(QStringLiteral(FERNSCOPE_ICONS_BIN), {"thumbnail", dir.filePath("gone"), out.filePath("u.png"), "48"});
        QVERIFY(bad.waitForFinished(30000));
        QCOMPARE(bad.exitCode(), 1);
        QVERIFY(!QFile::exists(out.filePath("u.png")));
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot as a
// test, once per data row where a _data slot exists.
QTEST_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
