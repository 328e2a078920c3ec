// SPDX-License-Identifier: GPL-3.0-or-later
// Every entry of an icon group: listed entry by entry, written back as an ICO file byte for
// byte, one entry picked by size, and whole folders extracted at once into one output folder.

#include "fixtures.h"
#include "iconscli.h"
#include "icondirectory.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace fern;
using namespace fern::test;

namespace {

struct Run {
    int status;
    QString out, err;
};

Run run(const QStringList& args, bool terminal = false)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status = runIconsCli(args, o, e, terminal);
    o.flush();
    e.flush();
    return {status, out, err};
}

Run runInstalled(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FERNSCOPE_ICONS_BIN), args);
    if (!p.waitForFinished(120000))
        return {-1, {}, "did not finish"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An image with transparent corners, so that a PNG written from it shows its alpha.
QImage cornered(int side, QRgb colour)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(colour);
    img.setPixel(0, 0, 0);
    img.setPixel(side - 1, side - 1, 0);
    return img;
}

// The group of the round trip: 16, 32 and 48 pixel bitmaps of three depths and a 256 pixel PNG.
std::vector<IcoImage> fourSizes()
{
    QImage mask(16, 16, QImage::Format_Grayscale8);
    mask.fill(0);
    mask.setPixel(0, 0, 255);
    return {icoImage(patternImage(16, 16), 4, &mask), icoImage(patternImage(32, 32), 8),
            icoImage(cornered(48, qRgba(10, 200, 30, 255)), 32), pngImage(cornered(256, qRgba(200, 20, 40, 255)))};
}

// Files of every sort that holds icon groups, each holding the four sizes as its icon 0.
QByteArray container(const QString& kind, const std::vector<IcoImage>& images)
{
    if (kind == "ico")
        return makeIco(images);
    if (kind == "pe32")
        return makePe({{icoImage(solidImage(32, 32, qRgb(1, 1, 1)), 8)}, images}, false);
    if (kind == "pe32+")
        return makePe({images}, true);
    if (kind == "ne")
        return makeNe({images});
    return makeAni({makeIco(images), makeIco({icoImage(solidImage(32, 32, qRgb(5, 5, 5)), 24)})});
}

// The icon of the container that holds the four sizes.
int iconOf(const QString& kind) { return kind == "pe32" ? 1 : 0; }

QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

}  // namespace

class TestIconEntries : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) { return writeFixture(dir.path(), name, bytes); }

private slots:
    void containers_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"ico", "pe32", "pe32+", "ne", "ani"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Each entry one tab-separated line, from the engine and from the front end alike; the
    // JSON form holds the same.
    void listsEveryEntry_data() { containers_data(); }
    void listsEveryEntry()
    {
        QFETCH(QString, kind);
        const std::vector<IcoImage> images = fourSizes();
        const QString file = write("four." + kind, container(kind, images));
        const QString icon = QString::number(iconOf(kind));
        QString expected;
        if (kind == "pe32") {
            // The first group's one image, listed before the four.
            const QByteArray first = icoImage(solidImage(32, 32, qRgb(1, 1, 1)), 8).data;
            expected += file + "\t0\t0\t32\t32\t8\tBMP\t" + QString::number(first.size()) + '\n';
        }
        const int depths[] = {4, 8, 32, 32};
        for (int k = 0; k < 4; ++k)
            expected += file + '\t' + icon + '\t' + QString::number(k) + '\t' + QString::number(images[size_t(k)].width) +
                        '\t' + QString::number(images[size_t(k)].height) + '\t' + QString::number(depths[k]) + '\t' +
                        (k == 3 ? "PNG" : "BMP") + '\t' + QString::number(images[size_t(k)].data.size()) + '\n';
        const Run engine = run({"list", "--entries", file});
        QCOMPARE(engine.err, QString());
        QCOMPARE(engine.status, 0);
        QCOMPARE(engine.out, expected);
        const Run front = runInstalled({"list", "--entries", file});
        QCOMPARE(front.status, 0);
        QCOMPARE(front.out, expected);

        const Run json = runInstalled({"list", "--json", file});
        QCOMPARE(json.status, 0);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject only = doc.array().at(0).toObject();
        QCOMPARE(only.value("file").toString(), file);
        const QJsonArray entries =
            only.value("icons").toArray().at(iconOf(kind)).toObject().value("entries").toArray();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(3).toObject().value("format").toString(), QStringLiteral("PNG"));
        QCOMPARE(entries.at(3).toObject().value("width").toInt(), 256);
        QCOMPARE(entries.at(0).toObject().value("depth").toInt(), 4);
        QCOMPARE(entries.at(2).toObject().value("bytes").toInt(), images[2].data.size());
    }

    // Names that would break a line or a JSON string come out whole; unreadable files are
    // reported and counted, in both forms.
    void listOfAwkwardNamesAndMissingFiles()
    {
        const QString odd = write("tab\tquote\".ico", makeIco({icoImage(patternImage(16, 16), 4)}));
        const QString gone = dir.filePath("gone.ico");
        const Run text = runInstalled({"list", "--entries", odd, gone});
        QCOMPARE(text.status, 1);
        QCOMPARE(text.out, "'" + dir.path() + "/tab'$'\\011''quote\".ico'\t0\t0\t16\t16\t4\tBMP\t" +
                               QString::number(icoImage(patternImage(16, 16), 4).data.size()) + '\n');
        QCOMPARE(text.err, gone + ": File not found\n");
        const Run json = runInstalled({"list", "--json", odd, gone});
        QCOMPARE(json.status, 1);
        const QJsonArray files = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).toObject().value("file").toString(), odd);
        QCOMPARE(files.at(1).toObject().value("error").toString(), QStringLiteral("File not found"));
        QCOMPARE(run({"list", "--entries"}).status, 2);
    }

    // The whole group as one ICO file: exactly the ICO file made of the same images, whatever
    // held them; a PNG entry stays PNG.
    void extractRoundTripsByteForByte_data() { containers_data(); }
    void extractRoundTripsByteForByte()
    {
        QFETCH(QString, kind);
        const std::vector<IcoImage> images = fourSizes();
        const QString file = write("trip." + kind, container(kind, images));
        QTemporaryDir out;
        const QStringList args{"extract", file, "--index", QString::number(iconOf(kind)), "-o", out.path()};
        const Run r = run(args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        const QString target = out.filePath("trip-" + QString::number(iconOf(kind)) + ".ico");
        QCOMPARE(r.out, target + '\n');
        QCOMPARE(contents(target), makeIco(images));
        // Once more without --force: the file is kept, and the command says why.
        QFile::resize(target, 10);
        const Run again = run(args);
        QCOMPARE(again.status, 1);
        QCOMPARE(again.err, target + ": File already exists\n");
        QCOMPARE(QFileInfo(target).size(), 10);
        const Run forced = run(args + QStringList{"--force"});
        QCOMPARE(forced.status, 0);
        QCOMPARE(contents(target), makeIco(images));
    }

    // --size N: the smallest entry at least N pixels, else the largest; the deepest colour
    // among equal sizes. As ICO (the entry byte for byte) and as PNG with its alpha.
    void sizePicksAnEntry_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("entry");  // in the group below
        QTest::newRow("exact 16") << 16 << 0;
        QTest::newRow("20: next larger") << 20 << 2;
        QTest::newRow("32: the deepest of two") << 32 << 2;
        QTest::newRow("33: next larger") << 33 << 3;
        QTest::newRow("49: the PNG") << 49 << 4;
        QTest::newRow("300: the largest there is") << 300 << 4;
        QTest::newRow("1: the smallest") << 1 << 0;
    }
    void sizePicksAnEntry()
    {
        QFETCH(int, size);
        QFETCH(int, entry);
        const std::vector<IcoImage> images{icoImage(patternImage(16, 16), 4), icoImage(patternImage(32, 32), 8),
                                           icoImage(cornered(32, qRgb(0, 0, 200)), 32),
                                           icoImage(cornered(48, qRgb(0, 150, 0)), 32),
                                           pngImage(cornered(256, qRgba(200, 20, 40, 255)))};
        const QString file = write("sizes.dll", makePe({images}, false));
        const IcoImage& chosen = images[size_t(entry)];
        QTemporaryDir out;
        const Run ico = run({"extract", file, "--size", QString::number(size), "-o", out.path()});
        QCOMPARE(ico.status, 0);
        const QString icoName = out.filePath("sizes-0-" + QString::number(chosen.width) + ".ico");
        QCOMPARE(ico.out, icoName + '\n');
        QCOMPARE(contents(icoName), makeIco({chosen}));

        const Run png = run({"extract", file, "--size", QString::number(size), "--format", "png", "-o", out.path()});
        QCOMPARE(png.status, 0);
        const QString pngName = out.filePath("sizes-0-" + QString::number(chosen.width) + ".png");
        QCOMPARE(png.out, pngName + '\n');
        const QImage written(pngName, "png");
        QCOMPARE(written.size(), QSize(chosen.width, chosen.height));
        QVERIFY(written.hasAlphaChannel());
        if (entry >= 2)
            QCOMPARE(qAlpha(written.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(written.pixel(chosen.width / 2, chosen.height / 2)), 255);
        if (entry == 4)
            QCOMPARE(contents(pngName), chosen.data);  // a PNG entry as it is stored
    }

    void pngWithoutSizeIsTheLargestDeepestEntry()
    {
        const QString file = write("many.ico", makeIco(fourSizes()));
        QTemporaryDir out;
        const Run r = run({"extract", file, "--format", "png", "-o", out.path()});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, out.filePath("many-0-256.png") + '\n');
        const QImage written(out.filePath("many-0-256.png"));
        QCOMPARE(written.pixel(128, 128), qRgba(200, 20, 40, 255));
        QCOMPARE(qAlpha(written.pixel(255, 255)), 0);
    }

    // A group with a damaged entry: the others are written, the damage reported.
    void aDamagedEntryCostsOnlyItself()
    {
        std::vector<IcoImage> images = fourSizes();
        QByteArray ico = makeIco(images);
        // The third entry's image offset past the end of the file.
        const int at = 6 + 2 * 16 + 12;
        ico[at] = char(0xF0);
        ico[at + 1] = char(0xFF);
        const QString file = write("dented.ico", ico);
        QTemporaryDir out;
        const Run r = run({"extract", file, "-o", out.path()});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, file + ": icon 0: 1 entry cannot be read\n");
        QCOMPARE(r.out, out.filePath("dented-0.ico") + '\n');
        images.erase(images.begin() + 2);
        QCOMPARE(contents(out.filePath("dented-0.ico")), makeIco(images));
        const Run listed = run({"list", "--entries", file});
        QCOMPARE(listed.status, 1);
        QCOMPARE(listed.out.count(u'\n'), 3);
    }

    // The bitmap the main window writes, of the entry --size picks and at its size.
    void bitmapOfAnEntryBySize()
    {
        const QString file = write("bmp.ico", makeIco(fourSizes()));
        QTemporaryDir out;
        const Run r = run({"extract", file, "--format", "bmp", "--size", "40", "-o", out.path()});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, out.filePath("bmp-0-48.bmp") + '\n');
        const QImage written(out.filePath("bmp-0-48.bmp"));
        QCOMPARE(written.size(), QSize(96, 96));
        QCOMPARE(written.pixel(24, 24), qRgb(10, 200, 30));
    }

    // A name that is not UTF-8 comes out of the JSON form as the escapes that decode back
    // to its bytes.
    void jsonKeepsNamesThatAreNotUtf8()
    {
        QTemporaryDir here;
        const QByteArray name = here.path().toUtf8() + "/caf\xe9.ico";
        {
            const QByteArray ico = makeIco({icoImage(patternImage(16, 16), 4)});
            FILE* out = std::fopen(name.constData(), "wb");
            QVERIFY(out);
            std::fwrite(ico.constData(), 1, size_t(ico.size()), out);
            std::fclose(out);
        }
        QProcess direct;
        direct.setProgram(QStringLiteral("/bin/sh"));
        direct.setArguments({"-c", QStringLiteral("\"$0\" list --json \"$1\"/caf\"$(printf '\\351')\".ico"),
                             QStringLiteral(FERNSCOPE_ICONS_BIN), here.path()});
        direct.start();
        QVERIFY(direct.waitForFinished(20000));
        QCOMPARE(direct.exitCode(), 0);
        const QByteArray json = direct.readAllStandardOutput();
        QVERIFY2(json.contains("/caf\\udce9.ico\""), json.constData());
        QCOMPARE(QJsonDocument::fromJson(json).array().size(), 1);
    }

    // Files and folders at once: a line per file with icons and a summary; damaged files are
    // reported, the good ones still extracted, and the command ends with status 1.
    void folderOfGoodAndDamagedFiles()
    {
        QTemporaryDir in, out;
        const QByteArray goodIco = makeIco(fourSizes());
        writeFixture(in.path(), "a-good.ico", goodIco);
        writeFixture(in.path(), "b-lib.dll",
                     makePe({{icoImage(patternImage(16, 16), 4)}, {icoImage(patternImage(32, 32), 8)}}, false));
        writeFixture(in.path(), "c-readme.txt", "not an icon file");
        writeFixture(in.path(), "d-cut.ico", goodIco.left(40));  // the directory promises images past the end
        QByteArray emptyAni = makeAni({QByteArray("not an icon")});
        writeFixture(in.path(), "e-empty.ani", emptyAni);
        QByteArray noImages = makePe({{icoImage(patternImage(16, 16), 4)}}, false);
        // The group names an image id that no icon resource has.
        const QByteArray dirEntry = QByteArray::fromRawData("\x10\x10\x00\x00\x01\x00\x04\x00", 8);
        const qsizetype at = noImages.indexOf(dirEntry);
        QVERIFY(at > 0);
        noImages[at + 12] = char(0x77);
        writeFixture(in.path(), "f-noimage.dll", noImages);
        QVERIFY(QDir(in.path()).mkdir("sub"));
        writeFixture(in.filePath("sub"), "g-deep.ico", makeIco({icoImage(patternImage(48, 48), 24)}));
        const QString extra = write("named.ico", makeIco({icoImage(patternImage(16, 16), 8)}));

        const Run flat = run({"extract", in.path(), extra, "-o", out.path()});
        QCOMPARE(flat.status, 1);
        QCOMPARE(flat.out, in.filePath("a-good.ico") + ": 1 icon\n" + in.filePath("b-lib.dll") + ": 2 icons\n" + extra +
                               ": 1 icon\n" + "7 files read, 3 with icons, 4 icons written, 3 with errors\n");
        QCOMPARE(flat.err, in.filePath("d-cut.ico") + ": Invalid picture\n" + in.filePath("e-empty.ani") +
                               ": Invalid picture\n" + in.filePath("f-noimage.dll") + ": icon 0 cannot be read\n");
        QCOMPARE(filesBelow(out.path()), (QStringList{"a-good-0.ico", "b-lib-0.ico", "b-lib-1.ico", "named-0.ico"}));
        QCOMPARE(contents(out.filePath("a-good-0.ico")), goodIco);

        QTemporaryDir deep;
        const Run recursive = run({"extract", "-r", in.path(), "-o", deep.path()});
        QCOMPARE(recursive.status, 1);
        QVERIFY(recursive.out.endsWith("7 files read, 3 with icons, 4 icons written, 3 with errors\n"));
        QCOMPARE(filesBelow(deep.path()), (QStringList{"a-good-0.ico", "b-lib-0.ico", "b-lib-1.ico", "sub/g-deep-0.ico"}));
    }

    // Two files that would take the same names (x.dll beside x.exe) do not overwrite each
    // other: the second is named in full.
    void sameBaseNamesStayApart()
    {
        QTemporaryDir in, out;
        writeFixture(in.path(), "x.dll", makeIco({icoImage(solidImage(16, 16, qRgb(1, 2, 3)), 24)}));
        writeFixture(in.path(), "x.exe", makePe({{icoImage(solidImage(16, 16, qRgb(4, 5, 6)), 24)}}, false));
        const Run r = run({"extract", in.path(), "-o", out.path()});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(filesBelow(out.path()), (QStringList{"x-0.ico", "x.exe-0.ico"}));
    }

    // Whatever the names of the files and folders read, every file written is inside the
    // output folder, and nothing appears beside it.
    void hostileNamesNeverEscapeTheOutputFolder_data()
    {
        QTest::addColumn<QString>("folder");  // below the input folder; empty for none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");  // below the output folder
        QTest::newRow("dots") << "" << "...ico" << "..-0.ico";
        QTest::newRow("dot dot slash in a folder name's place") << ".. " << "x.ico" << ".. /x-0.ico";
        QTest::newRow("percent") << "%2%1" << "%1.ico" << "%2%1/%1-0.ico";
        QTest::newRow("newline") << "a\nb" << "c\nd.ico" << "a\nb/c\nd-0.ico";
        QTest::newRow("leading dash") << "" << "-o.ico" << "-o-0.ico";
        QTest::newRow("backslashes") << "..\\..\\" << "..\\x.ico" << "..\\..\\/..\\x-0.ico";
    }
    void hostileNamesNeverEscapeTheOutputFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir top;
        const QString in = top.filePath("in"), out = top.filePath("out");
        QVERIFY(QDir().mkpath(in + (folder.isEmpty() ? QString() : u'/' + folder)));
        writeFixture(in + (folder.isEmpty() ? QString() : u'/' + folder), name, makeIco({icoImage(patternImage(16, 16), 4)}));
        const Run r = run({"extract", "-r", in, "-o", out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(filesBelow(out), QStringList{written});
        QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"in", "out"}));
    }

    // A link planted in the output folder under the name of a folder the extraction makes
    // would carry the files elsewhere: that file is refused, the others written.
    void aLinkPlantedAsASubFolderIsNotFollowed()
    {
        QTemporaryDir top, elsewhere;
        const QString in = top.filePath("in"), out = top.filePath("out");
        QVERIFY(QDir().mkpath(in + "/sub"));
        QVERIFY(QDir().mkpath(out));
        writeFixture(in + "/sub", "x.ico", makeIco({icoImage(patternImage(16, 16), 4)}));
        writeFixture(in, "y.ico", makeIco({icoImage(patternImage(16, 16), 4)}));
        QVERIFY(QFile::link(elsewhere.path(), out + "/sub"));
        // A source named through ".." is named by its own name, inside the output folder.
        const QString outside = writeFixture(top.path(), "outside.ico", makeIco({icoImage(patternImage(16, 16), 4)}));
        const Run r = run({"extract", "-r", in, in + "/../outside.ico", "-o", out});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, in + "/sub/x.ico: Path not found\n");
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(filesBelow(out), (QStringList{"outside-0.ico", "y-0.ico"}));
        QVERIFY(QFileInfo(out + "/sub").isSymLink());
    }

    // The progress line goes to a terminal only, and is cleared before anything else is said.
    void progressOnlyOnATerminal()
    {
        QTemporaryDir in, out, out2;
        writeFixture(in.path(), "a.ico", makeIco({icoImage(patternImage(16, 16), 4)}));
        writeFixture(in.path(), "b.ico", QByteArray("\0\0\1\0\1\0garbage", 13));
        const Run terminal = run({"extract", in.path(), "-o", out.path()}, true);
        QCOMPARE(terminal.status, 1);
        QCOMPARE(terminal.err, "\r\x1b[K[1/2] " + in.filePath("a.ico") + "\r\x1b[K[2/2] " + in.filePath("b.ico") +
                                   "\r\x1b[K" + in.filePath("b.ico") + ": Invalid picture\n");
        const Run piped = runInstalled({"extract", in.path(), "-o", out2.path()});
        QCOMPARE(piped.status, 1);
        QCOMPARE(piped.err, in.filePath("b.ico") + ": Invalid picture\n");
        QCOMPARE(piped.out, terminal.out);
    }
};

QTEST_MAIN(TestIconEntries)
#include "tst_iconentries.moc"
