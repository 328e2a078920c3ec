// SPDX-License-Identifier: GPL-3.0-or-later
// The preview pane's rules that need no window: labels, extents and the viewer's sizes.
#include "previewrules.h"

#include <QtTest>

using namespace fern;

class TestPreviewRules : public QObject {
    Q_OBJECT
private slots:
    void attributeLabels_data()
    {
        QTest::addColumn<int>("attributes");
        QTest::addColumn<QString>("label");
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
        QCOMPARE(pictureExtents(2000, 64, 32), QSize(2000, 1000));
        QCOMPARE(pictureExtents(2000, 32, 64), QSize(1000, 2000));
        // The longer side takes 2000 and the shorter scales in proportion: for 3 by 7 the height
        // is 2000 and the width is 2000 * 3 / 7 = 857.14, kept as 857.
        QCOMPARE(pictureExtents(2000, 3, 7), QSize(857, 2000));  // truncated, not rounded
        // Lengths are grouped in thousands with commas and end in a blank after Bytes, whatever
        // their size.
        QCOMPARE(fileLengthText(3000000), QStringLiteral("3,000,000 Bytes "));
        QCOMPARE(fileLengthText(999), QStringLiteral("999 Bytes "));
        QCOMPARE(notAPictureLabel("readme.txt"), QStringLiteral("Text"));
        QCOMPARE(notAPictureLabel("xrtf"), QStringLiteral("RTF"));
        QCOMPARE(notAPictureLabel("bad.ico"), QStringLiteral("Icons"));
        QCOMPARE(notAPictureLabel("tool.exe"), QStringLiteral("Other"));
        // u is 34 times the 15 given as the second argument, 510; the rows expect 30 icons at 14
        // by 4.5 units, 12 at 36 by 2, and a single icon at 3 by 2.
        const double u = 34 * 15;
        QCOMPARE(iconGridViewerSize(30, 15), QSize(int(14 * u), int(4.5 * u)));
        QCOMPARE(iconGridViewerSize(12, 15), QSize(int(36 * u), int(2 * u)));
        QCOMPARE(iconGridViewerSize(1, 15), QSize(int(3 * u), int(2 * u)));
        QCOMPARE(iconGridCell(13), QSize(0, 34));
        QCOMPARE(iconGridCell(29), QSize(34 * 3, 68));
        // A picture of no height gets a fixed 82 by 42 times 15, 1230 by 630; a real picture keeps
        // its size and gains 750 and 150, that is 50 and 10 times 15.
        QCOMPARE(viewerSizeForPicture(QSize(847, 0), 15), QSize(82 * 15, 42 * 15));
        QCOMPARE(viewerSizeForPicture(QSize(1693, 847), 15), QSize(1693 + 750, 847 + 150));
    }
};

QTEST_MAIN(TestPreviewRules)
#include "tst_previewrules.moc"
