// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "metafixtures.h"
#include "rtfpicture.h"
#include "rtfreader.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTextTable>
#include <QtTest>

using namespace fern;

namespace {
// The character format at the first occurrence of word.
QTextCharFormat formatAt(QTextDocument& doc, const QString& word)
{
    // doc.find selects the first match and leaves the cursor at its end, so the format read is the
    // one of the word's last character. If the word is absent the cursor is null and the checks
    // that follow see a default format.
    QTextCursor c = doc.find(word);
    return c.charFormat();
}

QString cellText(const QTextTableCell& cell)
{
    // Selects from the cell's first to its last cursor position, so every paragraph in the cell is
    // taken. selectedText marks paragraph breaks with U+2029, turned into \n here, while U+2028
    // line separators stay as they are, as the nested-table row expects.
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// The document's top level as text: a line per paragraph, each table as [a|b / c|d], the
// hairline between two parts of one table as ~.
QString sketch(const QTextDocument& doc)
{
    // Walks only the root frame's direct children: a table becomes one bracketed item, any other
    // frame just <frame>, and a block of fixed line height is the hairline between two parts of
    // one table. An empty block, such as the one before a leading table, becomes an empty line,
    // which is why many expected strings begin with \n.
    QStringList items;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            QStringList rows;
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c)
                    cells << cellText(table->cellAt(r, c));
                rows << cells.join(u'|');
            }
            items << u'[' + rows.join(QStringLiteral(" / ")) + u']';
        } else if (it.currentFrame()) {
            items << QStringLiteral("<frame>");
        } else if (it.currentBlock().blockFormat().lineHeightType() == QTextBlockFormat::FixedHeight) {
            items << QStringLiteral("~");
        } else {
            items << it.currentBlock().text();
        }
    }
    return items.join(u'\n');
}

QList<QTextTable*> tablesOf(const QTextDocument& doc)
{
    // Only direct children of the root frame are looked at, so a table nested inside a cell would
    // not be listed.
    QList<QTextTable*> tables;
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(f))
            tables << t;
    }
    return tables;
}

// One entry per picture character: size comes from the width and height on the image format, image
// from the resource that its name resolves to, and blank is set when the name is rtfpict:blank,
// the name of pictures shown as empty space (the 0 centres in pictures_data).
struct ShownPicture {
    QSize size;    // as laid out
    QImage image;  // as kept
    bool blank = false;
};

// Every picture in the document, tables included, in order.
QList<ShownPicture> picturesOf(const QTextDocument& doc)
{
    // Goes block by block from doc.begin(), which also reaches blocks inside table cells, unlike
    // sketch. A fragment of several adjacent image characters sharing one format stands for that
    // many pictures, so each character adds an entry; width and height are truncated to int.
    QList<ShownPicture> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat img = f.toImageFormat();
            for (int k = 0; k < it.fragment().length(); ++k) {
                out << ShownPicture{QSize(int(img.width()), int(img.height())),
                                    doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>(),
                                    img.name() == QLatin1String("rtfpict:blank")};
            }
        }
    }
    return out;
}

QByteArray encoded(const QImage& img, const char* format)
{
    // Writes the image into memory at quality 100, so JPEG loses as little as it can and the
    // centre colour stays within the tolerance of 8 that the pictures test allows.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format, 100);
    return bytes;
}

// Picture data as RTF writes it: hex, in lines.
QByteArray hexLines(const QByteArray& data)
{
    // Hex digits are cut into lines of 64 (32 bytes), each ended with \r\n, so the reader must
    // pass over line ends inside picture data; 100 bytes give 200 digits in four lines, the last
    // holding 8 digits.
    QByteArray out;
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 64)
        out += hex.mid(i, 64) + "\r\n";
    return out;
}

// Builds a {\pict ...} group from the control words, a newline, and the hex lines of the data.
QByteArray pict(const QByteArray& words, const QByteArray& data) { return "{\\pict" + words + "\n" + hexLines(data) + "}"; }

// The same document read in slices of a few bytes.
void readInSlices(const QByteArray& rtf, QTextDocument* doc, qsizetype budget)
{
    // advance returns true once the loader is finished. Until then each call is given the same
    // budget, so the whole input is read through many small calls instead of one.
    RtfLoader loader(rtf, doc);
    while (!loader.advance(budget)) {
    }
}

}  // namespace

// Each slot reads a small RTF string into a fresh QTextDocument through readRtf and checks the
// resulting text, formats, tables or pictures. Each _data slot feeds rows to the slot of the same
// name.
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void formattingRuns()
    {
        QTextDocument doc;
        // Font sizes are in half-points: \fs32 gives 16 points and \fs20 gives 10. \qc comes after
        // the second \par, so "middle" is centred while "Title", read before any alignment word,
        // stays left.
        readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
                "{\\colortbl;\\red200\\green0\\blue0;}"
                "\\f0\\fs32\\b Title\\b0\\par\\fs20 plain \\i slanted\\i0  \\ul under\\ulnone  \\strike gone\\strike0 "
                " \\cf1 red\\cf0 \\par\\qc middle\\par\\pard\\f1 mono\\tab x\\par}",
                &doc);
        QCOMPARE(doc.toPlainText(), QStringLiteral("Title\nplain slanted under gone red\nmiddle\nmono\tx\n"));
        QCOMPARE(formatAt(doc, "Title").fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(doc, "Title").fontPointSize(), 16.0);
        QCOMPARE(formatAt(doc, "plain").fontWeight(), int(QFont::Normal));
        QCOMPARE(formatAt(doc, "plain").fontPointSize(), 10.0);
        QVERIFY(formatAt(doc, "slanted").fontItalic());
        QVERIFY(formatAt(doc, "under").fontUnderline());
        QVERIFY(formatAt(doc, "gone").fontStrikeOut());
        QCOMPARE(formatAt(doc, "red").foreground().color(), QColor(200, 0, 0));
        QCOMPARE(formatAt(doc, "mono").fontFamilies().toStringList(), QStringList{"Courier New"});
        QCOMPARE(doc.find("middle").block().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(doc.find("Title").block().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }

    void charactersAndCodePages_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // Without \ansicpg, \'e9 and \'80 decode as Windows-1252, giving é and the euro sign.
        QTest::newRow("hex in 1252") << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'80}") << QString::fromUtf8("café €");
        QTest::newRow("ansicpg 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}") << QString::fromUtf8("При");
        QTest::newRow("font charset") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset161 Greek;}}\\f0 \\'e1\\'e2}")
                                      << QString::fromUtf8("αβ");
        QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1 a\\u8364?b\\uc2\\u-3913xyc}")
                                               << QString::fromUtf8("a€b\uF0B7c");
        QTest::newRow("escapes") << QByteArray("{\\rtf1 \\{x\\}\\\\\\~y\\emdash z}") << QString::fromUtf8("{x}\\ y—z");  // the no-break space reads as a space
        QTest::newRow("skipped destinations") << QByteArray(
            "{\\rtf1{\\info{\\title T}}{\\*\\generator G;}{\\*\\unknown U}{\\pict\\wmetafile8 0a0b}ok}")
                                              << QStringLiteral("ok");
        // \bin4 takes the next four bytes as data, so the four closing braces after it are not
        // counted as group ends; the fifth closes the picture.
        QTest::newRow("bin data jumped") << QByteArray("{\\rtf1 a{\\pict\\bin4 }}}}}b}") << QStringLiteral("ab");
        // A \bin length past the end of input swallows what is left, so nothing follows "a".
        QTest::newRow("bin larger than the file") << QByteArray("{\\rtf1 a\\bin999999999 xyz") << QStringLiteral("a");
        // Extra closing braces do not stop reading: the text after them is still kept.
        QTest::newRow("unbalanced closing") << QByteArray("{\\rtf1 a}}}} b") << QStringLiteral("a b");
        // Groups left open at the end still keep their text. The space after \rtf1 ends the
        // control word, while the one before "a" is text.
        QTest::newRow("never closed") << QByteArray("{\\rtf1 {{{ a") << QStringLiteral(" a");
        QTest::newRow("field result kept") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}")
                                           << QStringLiteral("link");
        // A \\u beyond 16 bits names no character: its fallback shows instead.
        QTest::newRow("huge numbers") << QByteArray("{\\rtf1\\fs99999999999999999999 x\\u99999999999 y}")
                                      << QStringLiteral("xy");
        // 65536 and -32769 fall outside 16 bits, so the '?' fallback shows. At the ends, 65535
        // gives U+FFFF and -32768 gives 32768, which is U+8000.
        QTest::newRow("\\u past 16 bits") << QByteArray("{\\rtf1 a\\u65536?b\\u-32769?c}") << QStringLiteral("a?b?c");
        QTest::newRow("\\u at the 16-bit ends") << QByteArray("{\\rtf1 \\u65535?\\u-32768?}")
                                              << QString(QChar(0xFFFF)) + QChar(0x8000);
    }
    void charactersAndCodePages()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument doc;
        readRtf(rtf, &doc);
        QCOMPARE(doc.toPlainText(), text);
        if (QTest::currentDataTag() == QByteArray("huge numbers")) {
            // The size is held to the largest the reader draws (1638 points), not taken as is.
            QTextCursor c(&doc);
            // At position 1, charFormat reports the character before the cursor, the "x".
            c.setPosition(1);
            QCOMPARE(c.charFormat().fontPointSize(), 1638.0);
        }
    }

    void hiddenText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // \v starts hidden text and \v0 ends it. The space after each of these words is its
        // delimiter, so one space survives in front of "again".
        QTest::newRow("hidden run") << QByteArray("{\\rtf1 shown\\v  secret\\v0  again}") << QStringLiteral("shown again");
        QTest::newRow("hidden group") << QByteArray("{\\rtf1 a{\\v b\\u8364?}c}") << QStringLiteral("ac");
        QTest::newRow("hidden hex and symbols") << QByteArray("{\\rtf1 a{\\v \\'e9\\~\\emdash}b}") << QStringLiteral("ab");
        QTest::newRow("plain ends hidden") << QByteArray("{\\rtf1 \\v x\\plain y}") << QStringLiteral("y");
        // A hidden \par adds no paragraph break, so "one" and "two" end up in a single paragraph.
        QTest::newRow("hidden paragraph mark joins") << QByteArray("{\\rtf1 one{\\v\\par}two\\par three}")
                                                     << QStringLiteral("onetwo\nthree");
    }
    void hiddenText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument doc;
        readRtf(rtf, &doc);
        QCOMPARE(doc.toPlainText(), text);
    }

    void characterPlacement_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("baselineOffset");
        QTest::addColumn<int>("before");  // the placement of the x in front of the word
        // before checks the "x" ahead of the word. A placement word changes only what follows it,
        // and \nosupersub or \plain ends a placement set earlier.
        const int normal = QTextCharFormat::AlignNormal;
        QTest::newRow("super") << QByteArray("{\\rtf1 x{\\super word}}") << int(QTextCharFormat::AlignSuperScript) << 0.0 << normal;
        QTest::newRow("sub") << QByteArray("{\\rtf1 x\\sub word\\nosupersub y}") << int(QTextCharFormat::AlignSubScript) << 0.0 << normal;
        QTest::newRow("nosupersub") << QByteArray("{\\rtf1 \\super x\\nosupersub word}") << normal << 0.0
                                    << int(QTextCharFormat::AlignSuperScript);
        QTest::newRow("plain") << QByteArray("{\\rtf1 \\sub x\\plain word}") << normal << 0.0 << int(QTextCharFormat::AlignSubScript);
        QTest::newRow("up 6 of 24") << QByteArray("{\\rtf1 x{\\up6 word}}") << normal << 25.0 << normal;
        QTest::newRow("dn 4 of 16") << QByteArray("{\\rtf1\\fs16 x{\\dn4 word}}") << normal << -25.0 << normal;
    }
    void characterPlacement()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(int, alignment);
        QFETCH(double, baselineOffset);
        QTextDocument doc;
        readRtf(rtf, &doc);
        const QTextCharFormat f = formatAt(doc, "word");
        QCOMPARE(int(f.verticalAlignment()), alignment);
        QCOMPARE(f.baselineOffset(), baselineOffset);
        QFETCH(int, before);
        QCOMPARE(int(formatAt(doc, "x").verticalAlignment()), before);
    }

    void paragraphIndentsAndSpacing_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("word");
        // left, right, first-line indent, space before, space after, in pixels at 96 per inch
        QTest::addColumn<QList<double>>("lengths");
        QTest::addColumn<int>("alignment");
        // Twips become pixels at 96 per inch, 15 twips a pixel: \li720 is 48, \ri360 is 24,
        // \fi-360 is -24, \sb240 is 16 and \sa120 is 8.
        QTest::newRow("all five") << QByteArray("{\\rtf1 \\li720\\ri360\\fi-360\\sb240\\sa120\\qr word\\par}") << "word"
                                  << QList<double>{48, 24, -24, 16, 8} << int(Qt::AlignRight);
        QTest::newRow("pard resets") << QByteArray("{\\rtf1 \\li720\\sa120 a\\par\\pard word\\par}") << "word"
                                     << QList<double>{0, 0, 0, 0, 0} << int(Qt::AlignLeft);
        // Paragraph properties carry past \par until \pard: \li1440 (96) and \fi300 (20) still
        // hold in the second paragraph.
        QTest::newRow("kept to the next paragraph") << QByteArray("{\\rtf1 \\li1440\\fi300 a\\par word\\par}") << "word"
                                                    << QList<double>{96, 0, 20, 0, 0} << int(Qt::AlignLeft);
        // \sb150 given after the text but before \par still applies to that paragraph: 150 / 15 =
        // 10.
        QTest::newRow("value at the mark counts") << QByteArray("{\\rtf1 word\\sb150\\par}") << "word"
                                                  << QList<double>{0, 0, 0, 10, 0} << int(Qt::AlignLeft);
        // The final paragraph, ended by the closing brace rather than \par, still takes \qc and
        // \li300 (20 pixels).
        QTest::newRow("last paragraph without mark") << QByteArray("{\\rtf1 a\\par\\qc\\li300 word}") << "word"
                                                     << QList<double>{20, 0, 0, 0, 0} << int(Qt::AlignHCenter);
        // \fi-900 would reach 60 pixels left of a 10-pixel indent. It is held to -10 so the first
        // line starts at the margin.
        QTest::newRow("hanging indent no further than the margin")
            << QByteArray("{\\rtf1 \\li150\\fi-900 word\\par}") << "word" << QList<double>{10, 0, -10, 0, 0} << int(Qt::AlignLeft);
        // Negative lengths read as 0, and the huge right indent is held to 2112 pixels.
        QTest::newRow("negative and absurd lengths")
            << QByteArray("{\\rtf1 \\li-300\\ri99999999\\sb-20 word\\par}") << "word"
            << QList<double>{0, 2112, 0, 0, 0} << int(Qt::AlignLeft);
    }
    void paragraphIndentsAndSpacing()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, word);
        QFETCH(QList<double>, lengths);
        QFETCH(int, alignment);
        QTextDocument doc;
        readRtf(rtf, &doc);
        const QTextBlockFormat b = doc.find(word).block().blockFormat();
        // The order matches the lengths column: left, right, first-line, before, after.
        QCOMPARE((QList<double>{b.leftMargin(), b.rightMargin(), b.textIndent(), b.topMargin(), b.bottomMargin()}), lengths);
        QCOMPARE(int(b.alignment() & Qt::AlignHorizontal_Mask), alignment);
    }

    void defaultFont_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        // \deff1 makes font 1 the default, so "word", with no \f, takes Courier New.
        QTest::newRow("deff names the font") << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}word}")
                                             << "word" << "Courier New";
        QTest::newRow("plain returns to it") << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0 a\\plain word}")
                                             << "aword" << "Courier New";
        // The default font's \fcharset161 also picks the code page for \'e1\'e2, giving Greek
        // letters.
        QTest::newRow("its code page") << QByteArray("{\\rtf1\\deff2{\\fonttbl{\\f0 Arial;}{\\f2\\fcharset161 Greek;}}\\'e1\\'e2word}")
                                       << QString::fromUtf8("αβword") << "Greek";
        // With no \deff, font 0 is the default.
        QTest::newRow("font 0 when none given") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}word}")
                                                << "word" << "Arial";
    }
    void defaultFont()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(QString, family);
        QTextDocument doc;
        readRtf(rtf, &doc);
        QCOMPARE(doc.toPlainText(), text);
        QCOMPARE(formatAt(doc, "word").fontFamilies().toStringList(), QStringList{family});
    }

    // Which words count where: a destination only as its group's first word, the font and
    // colour tables even when starred, and inside a table or a skipped group no word of the text.
    void wordPrecedence_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");  // of "word"; empty: not checked
        QTest::addColumn<QColor>("colour");   // of "word"; invalid: not checked
        const QByteArray fonts = "{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}";
        // \info and \stylesheet are not the first word of their group here, so they start no
        // skipped destination, and "b" and "d" are kept.
        QTest::newRow("destination word inside a group") << QByteArray("{\\rtf1 {a\\info b}c\\stylesheet d}") << "abcd"
                                                         << QString() << QColor();
        QTest::newRow("star not at a group's start") << QByteArray("{\\rtf1 a\\*\\unknown b}") << "ab" << QString() << QColor();
        QTest::newRow("starred font table") << QByteArray("{\\rtf1{\\*\\fonttbl{\\f0 Courier New;}}word}") << "word"
                                            << "Courier New" << QColor();
        QTest::newRow("starred colour table") << QByteArray("{\\rtf1{\\*\\colortbl;\\red0\\green0\\blue200;}\\cf1 word}")
                                              << "word" << QString() << QColor(0, 0, 200);
        // Inside the colour table, \par, \tab and \emdash add no text, and \deff1 and \f1 change
        // no font, so "word" keeps Arial; \red, \green and \blue still build colour 1.
        QTest::newRow("colour table takes only its colours")
            << QByteArray("{\\rtf1" + fonts + "{\\colortbl;\\par\\tab\\deff1\\red0\\f1\\green0\\emdash\\blue200;}\\cf1 word}")
            << "word" << "Arial" << QColor(0, 0, 200);
        QTest::newRow("font table takes only its words")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\par\\tab\\deff1\\b Arial;}{\\f1 Courier New;}}word}") << "word" << "Arial"
            << QColor();
        QTest::newRow("skipped group takes no text words")
            << QByteArray("{\\rtf1 a{\\*\\unknown\\par\\tab\\emdash b}{\\info\\line\\u8364?}c}") << "ac" << QString() << QColor();
        // \deff1 inside a skipped group still takes effect, unlike the text words in such a group.
        QTest::newRow("document words inside a skipped group")
            << QByteArray("{\\rtf1" + fonts + "{\\*\\unknown\\deff1}word}") << "word" << "Courier New" << QColor();
    }
    void wordPrecedence()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(QColor, colour);
        QTextDocument doc;
        readRtf(rtf, &doc);
        QCOMPARE(doc.toPlainText(), text);
        if (!family.isEmpty())
            QCOMPARE(formatAt(doc, "word").fontFamilies().toStringList(), QStringList{family});
        if (colour.isValid())
            QCOMPARE(formatAt(doc, "word").foreground().color(), colour);
    }

    void tables_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("shown");
        // Cell boundaries are given in twips from the row's left edge, so this row has two cells
        // of 1440 twips each.
        const QByteArray row2 = "\\trowd\\trgaph108\\cellx1440\\cellx2880";
        // Two rows of the same shape join into one table, and the paragraphs before and after stay
        // outside it.
        QTest::newRow("cells apart") << "{\\rtf1 before\\par" + row2 + "\\pard\\intbl A\\cell B\\cell\\row" + row2 +
                                            "\\pard\\intbl C\\cell D\\cell\\row\\pard after\\par}"
                                     << "before\n[A|B / C|D]\nafter\n";
        // A row's definition may come after its cells as long as it precedes \row. The empty first
        // line is the block before the table.
        QTest::newRow("row defined after its cells") << "{\\rtf1\\pard\\intbl A\\cell B\\cell{" + row2 + "\\row}\\pard\\intbl C\\cell D\\cell{" +
                                                            row2 + "\\row}\\pard after}"
                                                     << "\n[A|B / C|D]\nafter";
        // \par inside a cell starts a new paragraph in the same cell, shown as \n in the sketch.
        QTest::newRow("paragraphs in a cell") << "{\\rtf1" + row2 + "\\intbl A1\\par A2\\cell B\\cell\\row}" << "\n[A1\nA2|B]\n";
        // A row with a different set of cells starts a new table, and the two are joined by a
        // hairline, shown as ~.
        QTest::newRow("rows of another shape") << "{\\rtf1" + row2 + "\\intbl A\\cell B\\cell\\row\\trowd\\cellx900\\cellx1800\\cellx2700"
                                                       "\\intbl C\\cell D\\cell E\\cell\\row}"
                                               << "\n[A|B]\n~\n[C|D|E]\n";
        // A cell still open at the end of input is kept, so the unfinished B shows.
        QTest::newRow("row cut short at the end") << "{\\rtf1" + row2 + "\\intbl A\\cell B" << "\n[A|B]\n";
        // Text with no \par before the table still stays a paragraph of its own.
        QTest::newRow("text before the table has no mark") << "{\\rtf1 abc" + row2 + "\\intbl A\\cell B\\cell\\row}"
                                                           << "abc\n[A|B]\n";
        // After a row definition, text goes into cells even without \intbl.
        QTest::newRow("row definition without intbl") << "{\\rtf1" + row2 + " A\\cell B\\cell\\row\\pard after}" << "\n[A|B]\nafter";
        // Nested cells are flattened into the outer cell: the expected text shows each \nestcell
        // as a tab and the nested row's end as U+2028. The \nonesttables group adds nothing.
        QTest::newRow("nested table as a line") << "{\\rtf1" + row2 + "\\intbl A\\nestcell B\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}"
                                                       "{\\nonesttables\\par}\\cell C\\cell\\row}"
                                                << QString("\n[A\tB\t") + QChar(0x2028) + "|C]\n";
        // Hidden text inside cells is dropped, which leaves the second cell empty.
        QTest::newRow("hidden text in a cell") << "{\\rtf1" + row2 + "\\intbl A{\\v x}\\cell{\\v y}\\cell\\row}" << "\n[A|]\n";
        QByteArray wide = "{\\rtf1\\trowd";
        QByteArray wideCells;
        // Builds one row of 70 cells, each 100 twips wide.
        for (int c = 1; c <= 70; ++c) {
            wide += "\\cellx" + QByteArray::number(c * 100);
            wideCells += "\\intbl " + QByteArray::number(c) + "\\cell";
        }
        // The table keeps 64 columns: 63 cells stand alone, and the 64th holds cells 64 to 70, one
        // per line.
        QStringList wideShown;
        for (int c = 1; c < 64; ++c)
            wideShown << QString::number(c);
        QStringList rest;
        for (int c = 64; c <= 70; ++c)
            rest << QString::number(c);
        wideShown << rest.join(u'\n');
        QTest::newRow("cells past the limit join the last") << wide + wideCells + "\\row}" << "\n[" + wideShown.join(u'|') + "]\n";
        QByteArray longTable = "{\\rtf1";
        QStringList longRows;
        // 200 rows of one shape make parts of 64 + 64 + 64 + 8 rows, joined by three hairlines.
        for (int r = 0; r < 200; ++r) {
            longTable += row2 + "\\intbl r" + QByteArray::number(r) + "\\cell x\\cell\\row\n";
            longRows << QStringLiteral("r%1|x").arg(r);
        }
        // Written as tables of at most 64 rows, one after the other.
        QTest::newRow("long table") << longTable + "\\pard end}"
                                    << "\n[" + longRows.mid(0, 64).join(" / ") + "]\n~\n[" + longRows.mid(64, 64).join(" / ") +
                                           "]\n~\n[" + longRows.mid(128, 64).join(" / ") + "]\n~\n[" + longRows.mid(192).join(" / ") +
                                           "]\nend";
    }
    void tables()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, shown);
        QTextDocument doc;
        readRtf(rtf, &doc);
        QCOMPARE(sketch(doc), shown);
        // The hairlines are no taller than a border.
        doc.setTextWidth(600);
        // blockBoundingRect needs a laid-out document, so a text width is set first. Each
        // fixed-height block must then be at most 2 pixels tall.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().lineHeightType() == QTextBlockFormat::FixedHeight)
                QVERIFY(doc.documentLayout()->blockBoundingRect(b).height() <= 2);
        }
        // Read in slices, the same rows and cells (complete rows show at the end of a slice,
        // so the tables may be split elsewhere).
        QTextDocument sliced;
        readInSlices(rtf, &sliced, 7);
        // Replacing "]\n~\n[" with " / " merges the table parts, so only the order of rows and
        // cells is compared, wherever the splits fall.
        QCOMPARE(sketch(sliced).replace("]\n~\n[", " / "), QString(shown).replace("]\n~\n[", " / "));
    }

    void tableLooks()
    {
        QTextDocument doc;
        // \b inside the braces sets only "bold". The \li150 given in the second cell applies only
        // there.
        readRtf("{\\rtf1\\trowd\\trleft-108\\cellx1440\\cellx4320\\trowd\\trleft300\\cellx1500\\cellx4500"
                "\\pard\\intbl\\qr{\\b bold}\\cell\\li150 plain\\cell\\row}",
                &doc);
        const QList<QTextTable*> tables = tablesOf(doc);
        QCOMPARE(tables.size(), 1);
        const QTextTableFormat f = tables[0]->format();
        // The last row definition counts: from 300 twips in, cells of 1200 and 3000 twips.
        QCOMPARE(f.leftMargin(), 20.0);
        // 1200 / 15 = 80 and 3000 / 15 = 200 pixels, as fixed widths.
        QCOMPARE(f.columnWidthConstraints(),
                 (QList<QTextLength>{QTextLength(QTextLength::FixedLength, 80), QTextLength(QTextLength::FixedLength, 200)}));
        // The table is given a visible border.
        QVERIFY(f.border() > 0);
        QCOMPARE(formatAt(doc, "bold").fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(doc, "plain").fontWeight(), int(QFont::Normal));
        QCOMPARE(int(doc.find("bold").blockFormat().alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
        QCOMPARE(doc.find("plain").blockFormat().leftMargin(), 10.0);
    }

    void pictures_data()
    {
        using namespace fern::test;
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QList<QRgb>>("centres");  // 0: an empty space
        QTest::addColumn<QString>("text");
        const QRgb red = qRgb(220, 0, 0), blue = qRgb(0, 0, 200), green = qRgb(0, 160, 0);
        // One 20 by 10 red PNG serves most rows; each row states its own sizing words.
        const QByteArray png = encoded(solidImage(20, 10, red), "PNG");
        const QString obj(QChar::ObjectReplacementCharacter);
        // \picwgoal600 and \pichgoal300 are twips, giving 40 by 20 pixels, twice the bitmap's
        // size.
        QTest::newRow("png at its goal size") << "{\\rtf1 a" + pict("\\pngblip\\picw20\\pich10\\picwgoal600\\pichgoal300", png) + "b}"
                                              << QList<QSize>{{40, 20}} << QList<QRgb>{red} << "a" + obj + "b";
        // \picscalex50 halves the width and \picscaley200 doubles the height, so 16 by 16 becomes
        // 8 by 32.
        QTest::newRow("jpeg scaled")
            << "{\\rtf1 " + pict("\\jpegblip\\picw16\\pich16\\picscalex50\\picscaley200", encoded(solidImage(16, 16, blue), "JPEG")) + "}"
            << QList<QSize>{{8, 32}} << QList<QRgb>{blue} << obj;
        // For this DIB, \picw4 and \pich2 give the shown size directly.
        QTest::newRow("dib at its stated size")
            << "{\\rtf1 " + pict("\\dibitmap0\\picw4\\pich2", makeDib(solidImage(4, 2, green), 24)) + "}" << QList<QSize>{{4, 2}}
            << QList<QRgb>{green} << obj;
        // With no \picw or \pich, the size comes from the DIB's own header, 6 by 3.
        QTest::newRow("dib of 8 bits, size from its header")
            << "{\\rtf1 " + pict("\\dibitmap0", makeDib(solidImage(6, 3, blue), 8)) + "}" << QList<QSize>{{6, 3}}
            << QList<QRgb>{blue} << obj;
        // For a metafile, \picw and \pich are hundredths of a millimetre: 2540 is 25.4 mm, one
        // inch, so 96 pixels, and 1270 is 48.
        QTest::newRow("wmf at its size in hundredths of a millimetre")
            << "{\\rtf1 " + pict("\\wmetafile8\\picw2540\\pich1270", makePlainWmf(100, 50, green)) + "}" << QList<QSize>{{96, 48}}
            << QList<QRgb>{green} << obj;
        // The goal size wins over the EMF's own bounds: 1440 twips is 96 pixels and 720 is 48.
        QTest::newRow("emf at its goal size")
            << "{\\rtf1 " + pict("\\emfblip\\picwgoal1440\\pichgoal720", makeEmf(2540, 2540, red)) + "}" << QList<QSize>{{96, 48}}
            << QList<QRgb>{red} << obj;
        // Raw bytes after \bin need no hex. With no size words, the PNG's own 20 by 10 is used.
        QTest::newRow("binary data") << "{\\rtf1 {\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}}"
                                     << QList<QSize>{{20, 10}} << QList<QRgb>{red} << obj;
        // When \shppict and \nonshppict are both given, only the shape picture is shown, once. The
        // \blipuid group inside it adds nothing.
        QTest::newRow("shape picture once, not its plain copy")
            << "{\\rtf1 {\\*\\shppict" + pict("\\pngblip{\\*\\blipuid 00112233}", png) + "}{\\nonshppict" +
                   pict("\\wmetafile8\\picw2540\\pich1270", makePlainWmf(100, 50, green)) + "}}"
            << QList<QSize>{{20, 10}} << QList<QRgb>{red} << obj;
        QTest::newRow("in a table cell") << "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl x" + pict("\\pngblip", png) +
                                                "\\cell y\\cell\\row}"
                                         << QList<QSize>{{20, 10}} << QList<QRgb>{red} << "\n[x" + obj + "|y]\n";
        // Text words inside the picture group add no text around the picture.
        QTest::newRow("text words inside a picture") << "{\\rtf1 a" + pict("\\pngblip\\par\\tab\\b", png) + "b}"
                                                     << QList<QSize>{{20, 10}} << QList<QRgb>{red} << "a" + obj + "b";
        // A hidden picture gives neither text nor an image.
        QTest::newRow("hidden") << "{\\rtf1 a{\\v " + pict("\\pngblip", png) + "}b}" << QList<QSize>{} << QList<QRgb>{} << "ab";
        // Data that decodes to no image leaves no object character behind.
        QTest::newRow("not a picture") << "{\\rtf1 a" + pict("\\pngblip\\picwgoal600\\pichgoal300", "0123") + "b}" << QList<QSize>{}
                                       << QList<QRgb>{} << "ab";
        QByteArray hugePng = png;  // the header claims a bitmap no reader may decode
        // In a PNG, the IHDR width and height begin at byte 16, so only the claimed size changes.
        hugePng.replace(16, 8, QByteArray::fromHex("0001869f0001869f"));
        // The goal size still shapes the space, 100 by 50 pixels, but the picture is kept blank.
        QTest::newRow("bitmap larger than any decode") << "{\\rtf1 " + pict("\\pngblip\\picwgoal1500\\pichgoal750", hugePng) + "}"
                                                        << QList<QSize>{{100, 50}} << QList<QRgb>{0} << obj;
        QByteArray bigDib = makeDib(solidImage(4, 2, green), 24);  // 6000 x 5000 claimed, four pixels given
        bigDib.replace(4, 8, QByteArray::fromHex("7017000088130000"));
        // Laid out at its claimed size, the picture is shown blank.
        QTest::newRow("bitmap beyond one picture's decode") << "{\\rtf1 " + pict("\\dibitmap0", bigDib) + "}"
                                                             << QList<QSize>{{6000, 5000}} << QList<QRgb>{0} << obj;
        // 2000000 twips is about 133333 pixels. The width is held to 16384 and the height scaled
        // with it, keeping the 2:1 ratio at 8192.
        QTest::newRow("goal beyond any page") << "{\\rtf1 " + pict("\\pngblip\\picwgoal2000000\\pichgoal1000000", png) + "}"
                                              << QList<QSize>{{16384, 8192}} << QList<QRgb>{red} << obj;
        // Each picture's kept pixels are bounded; a picture larger than that is kept smaller.
        QByteArray many = "{\\rtf1 ";
        QList<QSize> manySizes;
        QList<QRgb> manyCentres;
        for (int k = 0; k < 5; ++k) {
            // 30720 twips give 2048 pixels a side, 4194304 pixels for each copy.
            many += pict("\\pngblip\\picwgoal30720\\pichgoal30720", png);
            manySizes << QSize(2048, 2048);
            manyCentres << (k < 4 ? red : 0);  // four fill the document's bound; the fifth is left empty
        }
        QTest::newRow("document bound") << many + "}" << manySizes << manyCentres << QString(5, QChar::ObjectReplacementCharacter);
    }
    void pictures()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QList<QSize>, sizes);
        QFETCH(QList<QRgb>, centres);
        QFETCH(QString, text);
        QTextDocument doc;
        readRtf(rtf, &doc);
        QCOMPARE(sketch(doc), text);
        const QList<ShownPicture> shown = picturesOf(doc);
        // One ShownPicture is expected per listed size, in document order.
        QCOMPARE(shown.size(), sizes.size());
        qint64 kept = 0;
        for (qsizetype k = 0; k < shown.size(); ++k) {
            QCOMPARE(shown[k].size, sizes[k]);
            QVERIFY(!shown[k].image.isNull());
            // A centre of 0 stands for a blank picture, whose image must still be non-null.
            QCOMPARE(shown[k].blank, centres[k] == 0);
            if (shown[k].blank)
                continue;
            // A kept image has at most RtfPictures::kPicturePixels pixels and is never larger than
            // its laid-out size.
            QVERIFY(qint64(shown[k].image.width()) * shown[k].image.height() <= RtfPictures::kPicturePixels);
            QVERIFY(shown[k].image.width() <= sizes[k].width() && shown[k].image.height() <= sizes[k].height());
            kept += qint64(shown[k].image.width()) * shown[k].image.height();
            // The centre pixel must be fully opaque and within 8 per channel of the wanted colour,
            // which leaves room for JPEG loss.
            const QColor c = shown[k].image.pixelColor(shown[k].image.width() / 2, shown[k].image.height() / 2);
            const QColor want = QColor::fromRgb(centres[k]);
            QVERIFY2(qAbs(c.red() - want.red()) <= 8 && qAbs(c.green() - want.green()) <= 8 && qAbs(c.blue() - want.blue()) <= 8 &&
                         c.alpha() == 255,
                     qPrintable(c.name(QColor::HexArgb)));
        }
        // The pixels of all non-blank pictures together stay within the document's bound.
        QVERIFY(kept <= RtfPictures::kDocumentPixels);
    }

    void metafilesOfOneDocumentShareOnePlayingsWork()
    {
        // Thin rectangles from top to bottom: cheap in pixels, each costing the rows its edges
        // cross. One picture of 1,000 of them spends a playing's whole budget, so a second
        // copy in the same document gets nothing to draw with, where a budget per picture
        // would let a document of many copies take as many times as long.
        const QRgb red = qRgb(255, 0, 0);
        QByteArray records = test::wmfRecord(0x02FC, {0, qRed(red) | (qGreen(red) << 8), qBlue(red), 0}) +
                             test::wmfRecord(0x012D, {0});
        for (int i = 0; i < 1000; ++i)
            records += test::wmfRecord(0x041B, {1000, 502, 0, 498});
        // A WMF picture is set up directly, without RTF, and rendered twice through one
        // RtfPictures object.
        RtfPict pict;
        pict.format = RtfPictFormat::Wmf;
        pict.goalWidth = pict.goalHeight = 30720;  // 2048 pixels a side
        pict.data = test::makeWmf(records, 1000, 1000, 1);
        RtfPictures document;
        // Both renders go through the same object, so the second draws only with what the first
        // left of the budget.
        const auto first = document.render(pict), second = document.render(pict);
        QVERIFY(first && second);
        QVERIFY(!first->image.isNull() && !second->image.isNull());
        const QPoint inside(first->image.width() / 2, first->image.height() / 2);
        QCOMPARE(first->image.pixelColor(inside), QColor(red));
        // Alpha 0 at the centre: the second copy is left transparent.
        QCOMPARE(second->image.pixelColor(inside).alpha(), 0);
        // Another document starts with a budget of its own.
        const auto again = RtfPictures().render(pict);
        QVERIFY(again && !again->image.isNull());
        QCOMPARE(again->image.pixelColor(inside), QColor(red));
    }

    void deepNestingIsReadWithoutRecursion()
    {
        QByteArray rtf = "{\\rtf1 start";
        // 100000 nested groups: a reader that recursed once per group would need 100000 stack
        // frames.
        rtf += QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + " end}";
        QTextDocument doc;
        readRtf(rtf, &doc);
        QCOMPARE(doc.toPlainText(), QStringLiteral("startdeep end"));
    }

    void plainTextDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Valid UTF-8 is decoded as UTF-8.
        QTest::newRow("utf-8") << QByteArray("gr\xc3\xbc\xc3\x9f") << QString::fromUtf8("grüß");
        // A leading UTF-8 byte order mark is dropped.
        QTest::newRow("utf-8 with bom") << QByteArray("\xef\xbb\xbfok") << QStringLiteral("ok");
        // Bytes that are not valid UTF-8 fall back to Windows-1252, where 0xE9 is é and 0x80 is
        // the euro sign.
        QTest::newRow("1252 when not utf-8") << QByteArray("caf\xe9 \x80") << QString::fromUtf8("café €");
        // The explicit length 6 keeps the NUL byte in the array. NUL, 0x01 and 0x7F show as
        // visible control pictures.
        QTest::newRow("nul and controls visible") << QByteArray("a\0b\x01" "c\x7f", 6) << QString::fromUtf8("a␀b␁c␡");
        // \r\n and a lone \r both become \n.
        QTest::newRow("line ends") << QByteArray("1\r\n2\r3\n") << QStringLiteral("1\n2\n3\n");
    }
    void plainTextDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(plainTextForDisplay(bytes), text);
    }

    void veryLongLinesAreBroken()
    {
        // No x is lost, and the single 10000-character line is broken twice, into three lines.
        QString t = plainTextForDisplay(QByteArray(10000, 'x'));
        QCOMPARE(t.count(u'x'), 10000);
        QCOMPARE(t.count(u'\n'), 2);
    }
};

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
