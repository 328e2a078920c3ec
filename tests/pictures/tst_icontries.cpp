// SPDX-License-Identifier: GPL-3.0-or-later
// Tries at icon images that a hostile directory makes costly: one bad image named by every
// entry, or many bad images. Each is decoded at most once, and the failures of one file are
// held to one budget of pixels, in the icon file, the animated cursor, the executable and
// the thumbnail alike. CPU time bounds each case, many times what it needs now.

#include "anireader.h"
#include "fixtures.h"
#include "iconfile.h"
#include "icontries.h"
#include "icoreader.h"
#include "thumbnail.h"

#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

using namespace fern;
using namespace fern::test;

namespace {
// A 1024 x 1024 PNG whose last IDAT chunk has a wrong checksum: it fails only once all of
// it has been inflated.
IcoImage brokenPng(QRgb colour = qRgb(10, 200, 30))
{
    IcoImage img = pngImage(solidImage(1024, 1024, colour));
    const qsizetype idat = img.data.lastIndexOf("IDAT");
    const quint32 length = qFromBigEndian<quint32>(img.data.constData() + idat - 4);
    char* crc = img.data.data() + idat + 4 + length;
    crc[0] = char(crc[0] ^ 0x5A);
    img.width = img.height = 0;  // 256 and more, as a directory says it
    return img;
}

double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// An ICO of `entries` entries naming `distinct` images in turn, the last entry a good one.
QByteArray icoOf(int entries, int distinct, bool goodLast)
{
    std::vector<IcoImage> images;
    for (int i = 0; i < distinct; ++i)
        images.push_back(brokenPng(qRgb(i & 255, (i >> 8) & 255, 7)));
    QByteArray ico = makeIco(images);
    if (entries == distinct && !goodLast)
        return ico;
    // Further entries repeat the directory's entries, pointing at the same bytes.
    QByteArray dir = ico.mid(6, 16 * distinct), body = ico.mid(6 + 16 * distinct);
    const int total = entries + (goodLast ? 1 : 0);
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, total);
    const int shift = 16 * (total - distinct);
    for (int i = 0; i < entries; ++i) {
        QByteArray e = dir.mid(16 * (i % distinct), 16);
        const quint32 at = qFromLittleEndian<quint32>(e.constData() + 12) + quint32(shift);
        qToLittleEndian(at, e.data() + 12);
        out += e;
    }
    QByteArray good;
    if (goodLast) {
        const IcoImage g = icoImage(solidImage(32, 32, qRgb(0, 0, 255)), 24);
        put8(out, 32);
        put8(out, 32);
        put8(out, 0);
        put8(out, 0);
        put16(out, 1);
        put16(out, 24);
        put32(out, uint32_t(g.data.size()));
        put32(out, uint32_t(6 + 16 * total + body.size()));
        good = g.data;
    }
    return out + body + good;
}
}  // namespace

class TestIconTries : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void badImagesAreTriedOnceWithinABudget_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<bool>("goodLast");
        QTest::newRow("1,000 entries, one bad image") << 1000 << 1 << false;
        QTest::newRow("65,535 entries, one bad image") << 65535 << 1 << false;
        QTest::newRow("a good image after 1,000 bad entries") << 1000 << 1 << true;
        QTest::newRow("64 different bad images") << 64 << 64 << false;
    }
    void badImagesAreTriedOnceWithinABudget()
    {
        QFETCH(int, entries);
        QFETCH(int, distinct);
        QFETCH(bool, goodLast);
        const QByteArray ico = icoOf(entries, distinct, goodLast);
        const ByteView bytes(ico.constData(), size_t(ico.size()));
        const QString path = writeFixture(dir.path(), QStringLiteral("many.ico"), ico);

        const double start = cpuSeconds();
        const std::optional<IconImage> read = readIcoFile(bytes);
        const std::optional<Icon> fromFile = IconFile(bytes).icon(0);
        QImage thumb;
        try {
            thumb = makeThumbnail(path, 64);
        } catch (const std::exception&) {
        } catch (...) {
        }
        const double spent = cpuSeconds() - start;
        QVERIFY2(spent < 10, qPrintable(QStringLiteral("%1 s of CPU").arg(spent)));
        if (goodLast) {
            // Every bad entry is larger and tried first; the good one still shows, as long as
            // the budget was not spent on retries of the same bytes.
            QVERIFY(read);
            QCOMPARE(read->color.size(), QSize(32, 32));
            QVERIFY(fromFile);
            QCOMPARE(thumb.size(), QSize(32, 32));
        } else {
            QVERIFY(!read);
            QVERIFY(!fromFile);
            QVERIFY(thumb.isNull());
        }
    }

    void executablesShareOneBudget()
    {
        // 40 groups, each of one bad 1024 x 1024 image of its own: four of them spend what a
        // file may fail on, and the rest are not decoded at all.
        IconGroups groups;
        for (int i = 0; i < 40; ++i)
            groups.push_back({brokenPng(qRgb(i, 1, 2))});
        groups.push_back({icoImage(solidImage(32, 32, qRgb(0, 0, 255)), 24)});
        const QByteArray pe = makePe(groups, false);
        const IconFile file(ByteView(pe.constData(), size_t(pe.size())));
        QCOMPARE(file.count(), 41);
        const double start = cpuSeconds();
        int readable = 0;
        for (int i = 0; i < 40; ++i)
            readable += file.icon(i).has_value();
        const double spent = cpuSeconds() - start;
        QCOMPARE(readable, 0);
        QVERIFY2(spent < 10, qPrintable(QStringLiteral("%1 s of CPU").arg(spent)));
        // Small good images are tried whatever was spent: they still read.
        QVERIFY(file.icon(40));
    }

    void tryingAgainCostsNothing()
    {
        const IcoImage bad = brokenPng();
        const ByteView data(bad.data.constData(), size_t(bad.data.size()));
        IconTries tries;
        QVERIFY(!tries.decode(data));
        const double start = cpuSeconds();
        for (int i = 0; i < 100000; ++i)
            QVERIFY(!tries.decode(data));
        QVERIFY(cpuSeconds() - start < 5);
        const IcoImage good = icoImage(solidImage(16, 16, qRgb(1, 2, 3)), 24);
        QVERIFY(tries.decode(ByteView(good.data.constData(), size_t(good.data.size()))));
    }
};

QTEST_MAIN(TestIconTries)
#include "tst_icontries.moc"
