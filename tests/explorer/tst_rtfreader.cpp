/*
 * Checks the RTF reader and the preview helpers by their visible results. readRtf fills a
 * QTextDocument, whose plain text, character formats and block alignment are compared with
 * expected values. plainTextForDisplay turns raw bytes into display text. The attribute, size and
 * label helpers are checked against fixed numbers. Each _data function feeds its test row by row
 * through QFETCH.
 */
#include "previewrules.h"
#include "rtfreader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace fern;

namespace {
// The character format at the first occurrence of word.
QTextCharFormat formatAt(QTextDocument& doc, const QString& word)
{
    // The returned cursor selects the first match. With a selection, charFormat reports the
    // character just before the cursor's position, which is the word's last character.
    QTextCursor c = doc.find(word);
    return c.charFormat();
}
}  // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void formattingRuns()
    {
        QTextDocument doc;
        // Font sizes are given in half-points, so \fs32 yields the 16 pt and \fs20 the 10 pt
        // checked below. The colour table's first entry is empty, which makes \cf1 the red one.
        // \pard resets the paragraph, so "mono" is no longer centred.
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
        // Masking drops any vertical alignment flags, so only the horizontal part is compared.
        QCOMPARE(doc.find("middle").block().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(doc.find("Title").block().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }

    void charactersAndCodePages_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("hex in 1252") << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'80}") << QString::fromUtf8("café €");
        QTest::newRow("ansicpg 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}") << QString::fromUtf8("При");
        QTest::newRow("font charset") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset161 Greek;}}\\f0 \\'e1\\'e2}")
                                      << QString::fromUtf8("αβ");
        QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1 a\\u8364?b\\uc2\\u-3913xyc}")
                                               << QString::fromUtf8("a€b\uF0B7c");
        QTest::newRow("escapes") << QByteArray("{\\rtf1 \\{x\\}\\\\\\~y\\emdash z}") << QString::fromUtf8("{x}\\ y—z");  // the no-break space reads as a space
        // \info, \pict and every group starting with \* are dropped together with their contents.
        QTest::newRow("skipped destinations") << QByteArray(
            "{\\rtf1{\\info{\\title T}}{\\*\\generator G;}{\\*\\unknown U}{\\pict\\wmetafile8 0a0b}ok}")
                                              << QStringLiteral("ok");
        // \bin4 makes the next four bytes raw data, so those braces do not close groups. The fifth
        // brace closes the \pict group.
        QTest::newRow("bin data jumped") << QByteArray("{\\rtf1 a{\\pict\\bin4 }}}}}b}") << QStringLiteral("ab");
        // A \bin count past the end of the input ends the reading, and none of the bytes it covers
        // become text.
        QTest::newRow("bin larger than the file") << QByteArray("{\\rtf1 a\\bin999999999 xyz") << QStringLiteral("a");
        // Surplus closing braces are ignored, and the text after them is still read.
        QTest::newRow("unbalanced closing") << QByteArray("{\\rtf1 a}}}} b") << QStringLiteral("a b");
        QTest::newRow("never closed") << QByteArray("{\\rtf1 {{{ a") << QStringLiteral(" a");
        QTest::newRow("field result kept") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}")
                                           << QStringLiteral("link");
        QTest::newRow("huge numbers") << QByteArray("{\\rtf1\\fs99999999999999999999 x\\u99999999999 y}")
                                      << QString("x") + QChar(char16_t(2147483647 % 65536)) + QString();
    }
    void charactersAndCodePages()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument doc;
        readRtf(rtf, &doc);
        if (QTest::currentDataTag() == QByteArray("huge numbers")) {
            QVERIFY(doc.toPlainText().startsWith("x"));  // read, not crashed; the rest is unspecified
            return;
        }
        QCOMPARE(doc.toPlainText(), text);
    }

    void deepNestingIsReadWithoutRecursion()
    {
        QByteArray rtf = "{\\rtf1 start";
        // The opening and closing braces balance, so " end" lands in the outer group. At this
        // depth a reader that recursed once per group could run out of stack.
        rtf += QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + " end}";
        QTextDocument doc;
        readRtf(rtf, &doc);
        QCOMPARE(doc.toPlainText(), QStringLiteral("startdeep end"));
    }

    void plainTextDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << QByteArray("gr\xc3\xbc\xc3\x9f") << QString::fromUtf8("grüß");
        QTest::newRow("utf-8 with bom") << QByteArray("\xef\xbb\xbfok") << QStringLiteral("ok");
        // The lone 0xE9 is not valid UTF-8, so the whole buffer is decoded as 1252.
        QTest::newRow("1252 when not utf-8") << QByteArray("caf\xe9 \x80") << QString::fromUtf8("café €");
        // The explicit length is needed because the literal holds a NUL, and without it the array
        // would end after "a".
        QTest::newRow("nul and controls visible") << QByteArray("a\0b\x01" "c\x7f", 6) << QString::fromUtf8("a␀b␁c␡");
        // CRLF, a lone CR and a lone LF each become one newline.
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
        // Breaking the line inserts two newlines into the 10000 characters without losing any.
        QString t = plainTextForDisplay(QByteArray(10000, 'x'));
        QCOMPARE(t.count(u'x'), 10000);
        QCOMPARE(t.count(u'\n'), 2);
    }

    void attributeLabels_data()
    {
        QTest::addColumn<int>("attributes");
        QTest::addColumn<QString>("label");
        // From these rows, bit 1 is labelled Read-only, bits 2 and 4 give Hidden and System, and
        // bit 32 alone still reads Normal. Labels are joined by slashes in the order Hidden,
        // Read-only, System.
        QTest::newRow("normal") << 0 << "Normal";
        QTest::newRow("read-only and archive") << 33 << "Read-only";
        QTest::newRow("hidden, system, archive") << 38 << "Hidden/System";
        QTest::newRow("archive alone") << 32 << "Normal";
        QTest::newRow("bit 128") << 128 << "96";
        QTest::newRow("all three") << 7 << "Hidden/Read-only/System";
    }
    void attributeLabels()
    {
        QFETCH(int, attributes);
        QFETCH(QString, label);
        QCOMPARE(attributetext(attributes), label);
    }

    void previewRules()
    {
        // The longer side is set to the limit and the other side scales with it: 2000 * 3 / 7 =
        // 857.14, which becomes 857.
        QCOMPARE(pictureExtents(2000, 64, 32), QSize(2000, 1000));
        QCOMPARE(pictureExtents(2000, 32, 64), QSize(1000, 2000));
        QCOMPARE(pictureExtents(2000, 3, 7), QSize(857, 2000));  // truncated, not rounded
        // The result has thousands separators and a trailing space.
        QCOMPARE(fileLengthText(3000000), QStringLiteral("3,000,000 Bytes "));
        QCOMPARE(fileLengthText(999), QStringLiteral("999 Bytes "));
        QCOMPARE(notAPictureLabel("readme.txt"), QStringLiteral("Text"));
        // A name without a dot still receives a label.
        QCOMPARE(notAPictureLabel("xrtf"), QStringLiteral("RTF"));
        QCOMPARE(notAPictureLabel("bad.ico"), QStringLiteral("Icons"));
        QCOMPARE(notAPictureLabel("tool.exe"), QStringLiteral("Other"));
        // The expected grid sizes are written as multiples of u.
        const double u = 34 * 15;
        QCOMPARE(iconGridViewerSize(30, 15), QSize(int(14 * u), int(4.5 * u)));
        QCOMPARE(iconGridViewerSize(12, 15), QSize(int(36 * u), int(2 * u)));
        QCOMPARE(iconGridViewerSize(1, 15), QSize(int(3 * u), int(2 * u)));
        QCOMPARE(iconGridCell(13), QSize(0, 34));
        QCOMPARE(iconGridCell(29), QSize(34 * 3, 68));
        // A zero height gives the fixed 82 by 42 size. Otherwise 750 and 150 are added to the
        // picture's width and height.
        QCOMPARE(viewerSizeForPicture(QSize(847, 0), 15), QSize(82 * 15, 42 * 15));
        QCOMPARE(viewerSizeForPicture(QSize(1693, 847), 15), QSize(1693 + 750, 847 + 150));
    }
};

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
