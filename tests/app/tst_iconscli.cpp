// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "formatfixtures.h"
#include "iconscli.h"
#include "icoreader.h"
#include "metafixtures.h"
#include "outputname.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace fern;
using namespace fern::test;

namespace {
// The installed programs, as a file manager or a script runs them.
struct Child {
    // Exit code and the raw bytes of both streams. They are kept as bytes so that a test can
    // compare exactly what the program printed.
    int status;
    QByteArray out, err;
};
// Starts the installed front end with args and reads both streams only after it ends. It waits up
// to 120 seconds. A timeout returns status -1 with "did not finish" as err, and an abnormal end
// returns -2, so neither can be mistaken for a real exit code.
Child runInstalled(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FERNSCOPE_ICONS_BIN), args);
    if (!p.waitForFinished(120000))
        return {-1, {}, "did not finish"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

}  // namespace

// Tests the fernscope-icons command line in two ways. run() calls runIconsCli inside this process
// with streams that write into strings. runInstalled() or a QProcess starts the installed front
// end, which answers some requests itself and leaves others to the engine. Fixtures go into dir, a
// temporary folder that lives for the whole test run.
class TestIconsCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Writes the bytes under dir and returns the path that writeFixture gives back. The tests
    // build their expected output lines from that path as it is.
    QString write(const QString& name, const QByteArray& bytes) { return writeFixture(dir.path(), name, bytes); }
    // Text form of one in-process run. The tests below expect status 0 on success, 1 when some
    // file failed and 2 for a usage error.
    struct Run {
        int status;
        QString out, err;
    };
    // QTextStream buffers what it is given. Without the two flushes, out or err could lack their
    // last lines when they are compared.
    Run run(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        int status = runIconsCli(args, o, e);
        o.flush();
        e.flush();
        return {status, out, err};
    }

private slots:
    // Lists a PE with two groups, an ANI of three identical frames and a text file. The ANI counts
    // as one icon that carries a frame count. A file without icons still succeeds and prints "0
    // icons", so status stays 0 and err stays empty.
    void listPrintsCountsAndEntries()
    {
        QString exe = write("tools.dll", makePe({{icoImage(solidImage(32, 32, qRgb(1, 1, 1)), 8)},
                                                 {icoImage(solidImage(48, 48, qRgb(2, 2, 2)), 4)}},
                                                false));
        QByteArray frame = makeIco({icoImage(solidImage(32, 32, qRgb(3, 3, 3)), 24)}, true);
        QString ani = write("busy.ani", makeAni({frame, frame, frame}));
        QString text = write("notes.txt", "hello");
        Run r = run({"list", exe, ani, text});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, exe + ": 2 icons\n  0: 32x32, 8-bit\n  1: 48x48, 4-bit\n" + ani +
                            ": 1 icon\n  0: 32x32, 24-bit, 3 frames\n" + text + ": 0 icons\n");
        QCOMPARE(r.err, QString());
    }

    // The missing file sets status 1 and is reported on err. The readable file named before it is
    // still listed on out.
    void unreadableFilesAreReportedAndCounted()
    {
        QString good = write("one.ico", makeIco({icoImage(solidImage(16, 16, qRgb(1, 1, 1)), 4)}));
        QString missing = dir.filePath("missing.ico");
        Run r = run({"list", good, missing});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, missing + ": File not found\n");
        QVERIFY(r.out.startsWith(good + ": 1 icon\n"));
    }

    // The BMP's HIMETRIC sizes fit 2540 per 96 pixels, rounded: 64 gives 1693 and 32 gives 847.
    // The text file is an error, so the run ends with status 1 although the bitmap succeeded.
    // Error lines carry a number before the message.
    void probePrintsKindAndSizes()
    {
        QString bmp = write("wide.bmp", makeBmp(patternImage(64, 32), 24));
        QString text = write("readme.txt", "not a picture");
        Run r = run({"probe", bmp, text});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, bmp + ": bitmap, 1693 x 847 HIMETRIC, 64 x 32 pixels\n");
        QCOMPARE(r.err, text + ": 481 Invalid picture\n");
    }

    // Each row pairs a picture format with the line that probe should print. Every raster row
    // encodes the same 96 x 48 image, so every one expects 2540 x 1270 HIMETRIC. The icon row is
    // 32 x 32, which gives 847. The EMF row is given as 5080 x 2540 HIMETRIC, which is 192 x 96
    // pixels at the same ratio.
    void probeFromHeadersAgreesWithDecoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QImage img = patternImage(96, 48);
        // Encodes img in memory through Qt's image writers. If a writer fails, save leaves the
        // buffer empty, and that row's probe comparison fails.
        auto encoded = [&](const char* format) {
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, format);
            return out;
        };
        const QString pictureOf96 = QStringLiteral("bitmap, 2540 x 1270 HIMETRIC, 96 x 48 pixels\n");
        QTest::newRow("bmp") << "p.bmp" << makeBmp(img, 24) << pictureOf96;
        QTest::newRow("bmp RLE8") << "p.bmp" << makeBmp(img, 8, DibForm::Rle) << pictureOf96;
        QTest::newRow("jpeg") << "p.jpg" << encoded("jpeg") << pictureOf96;
        QTest::newRow("png") << "p.png" << encoded("png") << pictureOf96;
        QTest::newRow("gif") << "p.gif" << makeGif(img) << pictureOf96;
        QTest::newRow("tiff") << "p.tif" << encoded("tiff") << pictureOf96;
        QTest::newRow("icon") << "p.ico" << makeIco({icoImage(patternImage(32, 32), 8)})
                              << QStringLiteral("icon, 847 x 847 HIMETRIC, 32 x 32 pixels\n");
        QTest::newRow("emf") << "p.emf" << makeEmf(5080, 2540, qRgb(0, 0, 255))
                             << QStringLiteral("metafile, 5080 x 2540 HIMETRIC, 192 x 96 pixels\n");
    }
    void probeFromHeadersAgreesWithDecoding()
    {
        // Headers answer alone; --decode decodes the whole picture: the same line either way,
        // from the engine here and from the installed front end, which answers bitmaps and
        // icons itself.
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QString path = write(name, bytes);
        const Run headers = run({"probe", path});
        const Run decoded = run({"probe", "--decode", path});
        QCOMPARE(headers.out, path + ": " + expected);
        QCOMPARE(headers.status, 0);
        QCOMPARE(decoded.out, headers.out);
        QCOMPARE(decoded.status, 0);
        // The installed front end is checked only on stdout and exit code. Its line must equal the
        // engine's header line, which already equals the decoded line.
        QProcess front;
        front.start(QStringLiteral(FERNSCOPE_ICONS_BIN), {"probe", path});
        QVERIFY(front.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(front.readAllStandardOutput()), headers.out);
        QCOMPARE(front.exitCode(), 0);
    }

    void probeOfCutPixelsTellsTheHeaderUnlessDecoding()
    {
        // The pixel data ends early: the header still tells the size; decoding fails.
        const QByteArray whole = makeBmp(patternImage(64, 32), 24);
        // Dropping the last 300 bytes cuts into the pixel data and keeps the headers. So the
        // header probe still gives the full 64 x 32 size, and only decoding fails.
        const QString cut = write("cut.bmp", whole.left(whole.size() - 300));
        const QString line = cut + ": bitmap, 1693 x 847 HIMETRIC, 64 x 32 pixels\n";
        const Run headers = run({"probe", cut});
        QCOMPARE(headers.status, 0);
        QCOMPARE(headers.out, line);
        const Run decoded = run({"probe", "--decode", cut});
        QCOMPARE(decoded.status, 1);
        QCOMPARE(decoded.out, QString());
        QCOMPARE(decoded.err, cut + ": 481 Invalid picture\n");
        // The front end answers the header probe itself and must leave err empty. With --decode it
        // must fail with status 1 and print exactly the engine's error line.
        for (const QStringList& args : {QStringList{"probe", cut}, QStringList{"probe", "--decode", cut}}) {
            QProcess front;
            front.start(QStringLiteral(FERNSCOPE_ICONS_BIN), args);
            QVERIFY(front.waitForFinished(20000));
            const bool decoding = args.contains("--decode");
            QCOMPARE(front.exitCode(), decoding ? 1 : 0);
            QCOMPARE(QString::fromUtf8(front.readAllStandardOutput()), decoding ? QString() : line);
            QCOMPARE(QString::fromUtf8(front.readAllStandardError()), decoding ? decoded.err : QString());
        }
        // --decode with no file after it is a usage error, status 2.
        QCOMPARE(run({"probe", "--decode"}).status, 2);
    }

    void frontEndProbesHeadersWithoutTheEngine()
    {
        // Alone in a folder, the front end still answers bitmaps and icons; what needs the
        // engine (decoding, drawings, errors) finds none and says so.
        QTemporaryDir alone;
        const QString front = alone.filePath("fernscope-icons");
        // The copy sits in a folder that holds nothing else, so whatever the front end needs
        // besides itself is absent.
        QVERIFY(QFile::copy(QStringLiteral(FERNSCOPE_ICONS_BIN), front));
        const QString bmp = write("alone.bmp", makeBmp(patternImage(64, 32), 24));
        const QString ico = write("alone.ico", makeIco({icoImage(patternImage(16, 16), 4)}));
        const QString emf = write("alone.emf", makeEmf(5080, 2540, qRgb(0, 0, 255)));
        QProcess both;
        // A bitmap and an icon in one call, both answered without the engine. A 16-pixel side
        // gives 423 HIMETRIC, since 16 x 2540 / 96 is 423.3.
        both.start(front, {"probe", bmp, ico});
        QVERIFY(both.waitForFinished(20000));
        QCOMPARE(both.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(both.readAllStandardOutput()),
                 bmp + ": bitmap, 1693 x 847 HIMETRIC, 64 x 32 pixels\n" + ico +
                     ": icon, 423 x 423 HIMETRIC, 16 x 16 pixels\n");
        // Each case needs the engine: decoding, an EMF named after a bitmap, and a missing file.
        // Each ends with status 2 and nothing on out. In the second case, even the bitmap named
        // before the EMF is not printed.
        for (const QStringList& args : {QStringList{"probe", "--decode", bmp}, QStringList{"probe", bmp, emf},
                                        QStringList{"probe", dir.filePath("gone.bmp")}}) {
            QProcess needsEngine;
            needsEngine.start(front, args);
            QVERIFY(needsEngine.waitForFinished(20000));
            QCOMPARE(needsEngine.exitCode(), 2);
            QCOMPARE(QString::fromUtf8(needsEngine.readAllStandardOutput()), QString());
        }
    }

    // The leading bytes expected for each output format. The ICO magic contains zero bytes, so it
    // is built with an explicit length of 4.
    void extractWritesEachFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("magic");
        QTest::newRow("ico") << "ico" << QString::fromLatin1("\0\0\1\0", 4);
        QTest::newRow("bmp") << "bmp" << "BM";
        QTest::newRow("png") << "png" << QString::fromLatin1("\x89PNG");
    }
    void extractWritesEachFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, magic);
        QString exe = write("set.exe", makePe({{icoImage(solidImage(32, 32, qRgb(9, 9, 9)), 8)},
                                               {icoImage(solidImage(16, 16, qRgb(8, 8, 8)), 4)}},
                                              true));
        QTemporaryDir out;
        // Both written names are checked, and PNG names carry the entry width. Only the second
        // file's leading bytes are read.
        Run all = run({"extract", exe, "--format", format, "-o", out.path()});
        QCOMPARE(all.status, 0);
        // A PNG is named after the size of the entry it holds.
        const QString second = format == "png" ? "set-1-16.png" : "set-1." + format;
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 (QStringList{format == "png" ? "set-0-32.png" : "set-0." + format, second}));
        QFile f(out.filePath(second));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(f.read(magic.size())), magic);
        // For ICO, the written directory must hold exactly one entry, 16 wide and 4 bits deep.
        // That shows the group's own entry was copied rather than drawn again at another size.
        if (format == "ico") {
            f.seek(0);
            QByteArray bytes = f.readAll();
            auto entries = readIconDirectory(ByteView(bytes.constData(), size_t(bytes.size())));
            // The group's own 16 x 16 entry, not a 32 x 32 rendering of it.
            QVERIFY(entries && entries->size() == 1 && (*entries)[0].width == 16 && (*entries)[0].bitCount == 4);
        }
    }

    // Each row is malformed in its own way: no command, an unknown command, no file, a format
    // other than ico, bmp or png, an index that is not a number, and an option without its value.
    // x.dll does not exist, and status 2 shows that the argument error is reported instead of the
    // missing file.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"show", "x"};
        QTest::newRow("list without files") << QStringList{"list"};
        QTest::newRow("bad format") << QStringList{"extract", "x.dll", "--format", "gif"};
        QTest::newRow("index not a number") << QStringList{"extract", "x.dll", "--index", "two"};
        QTest::newRow("option without value") << QStringList{"extract", "x.dll", "-o"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        Run r = run(args);
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.startsWith("usage: fernscope-icons"));
    }

    void installedProgramListsItselfAndHandsTheRestOn()
    {
        // The front end answers "list" without Qt and starts the engine for the rest.
        QString ico = write("front.ico", makeIco({icoImage(solidImage(16, 16, qRgb(1, 1, 1)), 4)}));
        QString bmp = write("front.bmp", makeBmp(patternImage(64, 32), 24));
        QProcess list;
        // One good icon and one missing icon. Expected: status 1, the good file's listing on out
        // and the missing file's error on err.
        list.start(QStringLiteral(FERNSCOPE_ICONS_BIN), {"list", ico, dir.filePath("gone.ico")});
        QVERIFY(list.waitForFinished(20000));
        QCOMPARE(list.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()), ico + ": 1 icon\n  0: 16x16, 4-bit\n");
        QCOMPARE(QString::fromUtf8(list.readAllStandardError()), dir.filePath("gone.ico") + ": File not found\n");
        QProcess probe;
        probe.start(QStringLiteral(FERNSCOPE_ICONS_BIN), {"probe", bmp});
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), bmp + ": bitmap, 1693 x 847 HIMETRIC, 64 x 32 pixels\n");
        QProcess usage;
        // With no arguments at all, the front end gives the usage status 2 as well.
        usage.start(QStringLiteral(FERNSCOPE_ICONS_BIN), {});
        QVERIFY(usage.waitForFinished(20000));
        QCOMPARE(usage.exitCode(), 2);
    }

    // Text in a drawing needs the font database, which Qt only offers to a GUI application:
    // without one, Qt ends the whole process the moment the text is measured.
    void drawingsWithTextNeverAbort_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QString>("probed");  // the probe's line after the name
        QTest::addColumn<QSize>("thumb");
        // Without a size the drawing's own extent is its size, which for text alone depends on
        // the fonts installed: any size will do, as long as there is one.
        QTest::newRow("text alone, no size") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"5\" "
                                                           "y=\"20\">A</text></svg>")
                                             << QString() << QSize();
        // The rectangle gives a 100 x 25 extent, which is 2646 x 661 HIMETRIC. A thumbnail bounded
        // by 64 keeps the 4:1 ratio, giving 64 x 16.
        QTest::newRow("text and a shape, no size")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"100\" height=\"25\"/><text x=\"5\" "
                          "y=\"20\">A</text></svg>")
            << ": metafile, 2646 x 661 HIMETRIC, 100 x 25 pixels\n" << QSize(64, 16);
        // The declared 200 x 50 scales into a 64 bound as 64 x 16.
        QTest::newRow("text, sized") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" "
                                                   "height=\"50\"><text x=\"5\" y=\"20\">Request</text></svg>")
                                     << ": metafile, 5292 x 1323 HIMETRIC, 200 x 50 pixels\n" << QSize(64, 16);
        // The viewBox alone sets 40 x 80, and the 64 bound falls on the longer side, giving 32 x
        // 64.
        QTest::newRow("text, viewBox only") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 "
                                                          "80\"><text x=\"5\" y=\"20\">A</text></svg>")
                                            << ": metafile, 1058 x 2117 HIMETRIC, 40 x 80 pixels\n" << QSize(32, 64);
    }
    // Each probe form and the thumbnail run as separate installed processes. An abort in one shows
    // as status -2 instead of ending the test process itself. err must also stay empty.
    void drawingsWithTextNeverAbort()
    {
        QFETCH(QByteArray, svg);
        QFETCH(QString, probed);
        QFETCH(QSize, thumb);
        const QString file = write("text.svg", svg);
        for (const QStringList& args : {QStringList{"probe", file}, QStringList{"probe", "--decode", file}}) {
            const Child c = runInstalled(args);
            QCOMPARE(c.err, QByteArray());
            QCOMPARE(c.status, 0);
            // An empty expected line switches to a pattern that accepts any positive sizes.
            if (probed.isEmpty())
                QVERIFY2(QRegularExpression(QRegularExpression::escape(file) +
                                            QStringLiteral(": metafile, [1-9]\\d* x [1-9]\\d* HIMETRIC, [1-9]\\d* x "
                                                           "[1-9]\\d* pixels\n"))
                             .match(QString::fromUtf8(c.out))
                             .hasMatch(),
                         c.out.constData());
            else
                QCOMPARE(QString::fromUtf8(c.out), file + probed);
        }
        const QString png = dir.filePath("text.png");
        const Child t = runInstalled({"thumbnail", file, png, "64"});
        QCOMPARE(t.err, QByteArray());
        QCOMPARE(t.status, 0);
        const QImage shown(png);
        QVERIFY(!shown.isNull());
        // An invalid QSize, from the text-only row, skips the size check. Only a readable PNG is
        // then required.
        if (thumb.isValid())
            QCOMPARE(shown.size(), thumb);
    }

    // "--" ends the options, so that a file whose name starts with "-" can be named.
    void doubleDashEndsTheOptions()
    {
        // Running from inside the folder lets every name be given relative and start with "-". The
        // old working directory is restored before any comparison, because a failing QCOMPARE
        // returns early and would leave it changed.
        QTemporaryDir here;
        writeFixture(here.path(), "-dash.ico", makeIco({icoImage(patternImage(16, 16), 4)}));
        // A file literally named --decode. After "--", probe must read it as a file, which its
        // metafile line in the expected output shows.
        writeFixture(here.path(), "--decode", makeSvg("0 0 20 10", "<rect width='20' height='10'/>"));
        const QString old = QDir::currentPath();
        QDir::setCurrent(here.path());
        const Child list = runInstalled({"list", "--", "-dash.ico"});
        const Child probe = runInstalled({"probe", "--", "-dash.ico", "--decode"});
        const Child probeDecode = runInstalled({"probe", "--decode", "--", "-dash.ico"});
        const Child thumb = runInstalled({"thumbnail", "--", "-dash.ico", "-out.png", "16"});
        const Child extract = runInstalled({"extract", "--format", "png", "--", "-dash.ico"});
        const Child two = runInstalled({"extract", "--", "-dash.ico", "-dash.ico"});
        QDir::setCurrent(old);
        QCOMPARE(list.status, 0);
        QCOMPARE(list.out, QByteArray("-dash.ico: 1 icon\n  0: 16x16, 4-bit\n"));
        QCOMPARE(probe.status, 0);
        QCOMPARE(probe.out, QByteArray("-dash.ico: icon, 423 x 423 HIMETRIC, 16 x 16 pixels\n"
                                       "--decode: metafile, 529 x 265 HIMETRIC, 20 x 10 pixels\n"));
        QCOMPARE(probeDecode.status, 0);
        QCOMPARE(probeDecode.out, QByteArray("-dash.ico: icon, 423 x 423 HIMETRIC, 16 x 16 pixels\n"));
        QCOMPARE(thumb.status, 0);
        QCOMPARE(QImage(here.filePath("-out.png")).size(), QSize(16, 16));
        QCOMPARE(extract.status, 0);
        // Without -o the output lands in the current folder, printed as "./" plus the name. The
        // PNG name carries the entry width, 16.
        QCOMPARE(extract.out, QByteArray("./-dash-0-16.png\n"));
        QVERIFY(QFile::exists(here.filePath("-dash-0-16.png")));
        // Two files are a batch: a line for each and a summary; the second, which would take
        // the first one's names, is named in full.
        QCOMPARE(two.err, QByteArray());
        QCOMPARE(two.status, 0);
        QCOMPARE(two.out, QByteArray("-dash.ico: 1 icon\n-dash.ico: 1 icon\n"
                                     "2 files read, 2 with icons, 2 icons written, 0 with errors\n"));
        // The first copy takes -dash-0.ico. The second keeps its full name, extension included, as
        // -dash.ico-0.ico.
        QVERIFY(QFile::exists(here.filePath("-dash-0.ico")));
        QVERIFY(QFile::exists(here.filePath("-dash.ico-0.ico")));
    }

    // A name holding a newline would read as two records: it is printed quoted, as a shell
    // reads it back, by the front end and the engine alike.
    void namesWithControlCharactersAreQuoted_data()
    {
        // shown is how outputName prints the bare name. A name without control characters comes
        // out unchanged, even with a quote. Each control character becomes a $'\ooo' octal piece
        // between single-quoted parts, and a quote inside quoting becomes '\''.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "a b.ico" << "a b.ico";
        QTest::newRow("quote alone stays plain") << "it's.ico" << "it's.ico";
        QTest::newRow("newline") << "a\nb.ico" << "'a'$'\\012''b.ico'";
        QTest::newRow("newline and quote") << "it's\n.ico" << "'it'\\''s'$'\\012''.ico'";
        QTest::newRow("tab and escape") << "\t\x1b.ico" << "''$'\\011'''$'\\033''.ico'";
    }
    void namesWithControlCharactersAreQuoted()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // outputName is first checked on the bare name. Then it is applied to the full path, since
        // the temporary folder's path is part of what the programs print and quote.
        QCOMPARE(QString::fromStdString(outputName(name.toStdString())), shown);
        QTemporaryDir here;
        const QString ico = writeFixture(here.path(), name, makeIco({icoImage(patternImage(16, 16), 4)}));
        const QString quoted = QString::fromStdString(outputName(ico.toStdString()));
        // list is answered by the front end and probe --decode by the engine, so both printers are
        // held to the same quoting.
        const Child front = runInstalled({"list", ico});
        QCOMPARE(front.status, 0);
        QCOMPARE(QString::fromUtf8(front.out), quoted + ": 1 icon\n  0: 16x16, 4-bit\n");
        const Child engine = runInstalled({"probe", "--decode", ico});
        QCOMPARE(engine.status, 0);
        QCOMPARE(QString::fromUtf8(engine.out), quoted + ": icon, 423 x 423 HIMETRIC, 16 x 16 pixels\n");
        if (shown == name)
            return;
        // The quoted name is what a POSIX shell reads back as the very same name.
        QProcess sh;
        // $'...' is bash syntax, so bash is started by name. printf %s writes the quoted word back
        // unchanged, and the result must equal the full path.
        sh.start(QStringLiteral("bash"), {"-c", "printf %s " + quoted});
        QVERIFY(sh.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), ico);
    }

    void extractNamesKeepPercentSigns_data()
    {
        // Base names shaped like QString::arg placeholders. Each must appear unchanged in the
        // written file's name.
        QTest::addColumn<QString>("base");
        QTest::newRow("%3 beside ico") << "%3";
        QTest::newRow("%1") << "%1";
        QTest::newRow("%2%1") << "%2%1";
        QTest::newRow("100%") << "100%";
    }
    void extractNamesKeepPercentSigns()
    {
        // A source named "%3.ico" once wrote "ico-0.ico" over what "ico.ico" extracted.
        QFETCH(QString, base);
        QTemporaryDir out;
        // ico.ico is extracted first, so a wrong name for the second file would overwrite
        // ico-0.bmp. Pixel (3, 3) of each result must show its own source colour.
        QString plain = write("ico.ico", makeIco({icoImage(solidImage(32, 32, qRgb(1, 2, 3)), 24)}));
        QString odd = write(base + ".ico", makeIco({icoImage(solidImage(32, 32, qRgb(200, 100, 50)), 24)}));
        Run first = run({"extract", plain, "--format", "bmp", "-o", out.path()});
        Run second = run({"extract", odd, "--format", "bmp", "-o", out.path()});
        QCOMPARE(first.status, 0);
        QCOMPARE(second.status, 0);
        QCOMPARE(second.out, out.filePath(base + "-0.bmp") + '\n');
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{base + "-0.bmp", "ico-0.bmp"}));
        QCOMPARE(QImage(out.filePath("ico-0.bmp")).pixel(3, 3), qRgb(1, 2, 3));
        QCOMPARE(QImage(out.filePath(base + "-0.bmp")).pixel(3, 3), qRgb(200, 100, 50));
    }

    void extractErrorsNameTheTarget()
    {
        // The source reads fine; it is the target that cannot be written.
        QString exe = write("pair.dll", makePe({{icoImage(solidImage(32, 32, qRgb(9, 9, 9)), 8)},
                                                {icoImage(solidImage(16, 16, qRgb(8, 8, 8)), 4)}},
                                               false));
        QTemporaryDir out;
        // A folder named like the first output blocks that write. The second icon must still be
        // written and printed, and the folder must remain a folder.
        QVERIFY(QDir(out.path()).mkdir("pair-0.ico"));
        Run r = run({"extract", exe, "-o", out.path()});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, out.filePath("pair-0.ico") + ": Path/File access error\n");
        QCOMPARE(r.out, out.filePath("pair-1.ico") + '\n');  // the other icon is still written
        QVERIFY(QFileInfo(out.filePath("pair-0.ico")).isDir());

        // When the output folder does not exist, the error names the target file inside it, not
        // the folder, and status is 1.
        const QString gone = out.filePath("no/such/folder");
        Run missing = run({"extract", exe, "--index", "1", "-o", gone});
        QCOMPARE(missing.status, 1);
        QCOMPARE(missing.err, gone + "/pair-1.ico: File not found\n");
    }

    // Extraction writes its files as one batch: a target that cannot be written, early,
    // in the middle or last, costs only that file; every other file is whole, none is left
    // half-written or as a temporary file, and the command ends with status 1.
    void extractOfManyWithOneTargetBlocked_data()
    {
        // Index of the one target blocked by a folder: the first, sixth or last of twelve.
        QTest::addColumn<int>("blocked");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 5;
        QTest::newRow("last") << 11;
    }
    void extractOfManyWithOneTargetBlocked()
    {
        QFETCH(int, blocked);
        IconGroups groups;
        // Twelve single-entry groups, each with a colour set by its index, so every output can be
        // matched to its group. For example, group 5 is (50, 5, 195).
        for (int i = 0; i < 12; ++i)
            groups.push_back({icoImage(solidImage(32, 32, qRgb(10 * i, 5, 200 - i)), 24)});
        // Putting blocked in the name gives each data row its own source file in the shared
        // folder.
        const QString exe = write(QStringLiteral("twelve-%1.dll").arg(blocked), makePe(groups, false));
        const QString base = QFileInfo(exe).completeBaseName();
        QTemporaryDir out;
        auto target = [&](int i) { return out.filePath(base + QStringLiteral("-%1.bmp").arg(i)); };
        // The folder takes the blocked target's name. Each 32 x 32 entry is expected to come out
        // as a 64 x 64 bitmap.
        QVERIFY(QDir().mkdir(target(blocked)));
        Run r = run({"extract", exe, "--format", "bmp", "-o", out.path()});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, target(blocked) + ": Path/File access error\n");
        QString expected;
        for (int i = 0; i < 12; ++i) {
            if (i == blocked)
                continue;
            expected += target(i) + '\n';
            const QImage written(target(i));
            QCOMPARE(written.size(), QSize(64, 64));
            QCOMPARE(written.pixel(3, 3), qRgb(10 * i, 5, 200 - i));
        }
        QCOMPARE(r.out, expected);
        QVERIFY(QFileInfo(target(blocked)).isDir());
        // Exactly 11 files, hidden ones included, means no temporary or partial file was left
        // beside the written ones. The blocking folder is not a file, so it is not counted.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 11);
    }

    // A readable file with no icons makes extract fail with status 1 and "no icons". list, by
    // contrast, reports "0 icons" with status 0.
    void extractOfAFileWithoutIcons()
    {
        QString text = write("plain.txt", "no icons here");
        Run r = run({"extract", text, "-o", dir.path()});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, text + ": no icons\n");
    }
};

// Generates main for this test class. The moc include below supplies the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_MAIN(TestIconsCli)
#include "tst_iconscli.moc"
