// SPDX-License-Identifier: GPL-3.0-or-later
// The order of the file and folder lists, and the one reading both are cut from.

#include "filepattern.h"
#include "fileservices.h"
#include "folderlisting.h"
#include "nativenames.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;

namespace {

using Names = QList<QByteArray>;

// Creates an empty file for each raw byte name in folder. Without O_TRUNC, a file that already
// exists is left as it is. A name that cannot be created fails the test and is reported with it.
void makeFiles(const QString& folder, const Names& names)
{
    for (const QByteArray& n : names) {
        const int fd = ::open((nativeName(folder) + '/' + n).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY2(fd >= 0, n.constData());
        ::close(fd);
    }
}

void makeFolders(const QString& folder, const Names& names)
{
    for (const QByteArray& n : names)
        QVERIFY2(::mkdir((nativeName(folder) + '/' + n).constData(), 0755) == 0, n.constData());
}

// Converts the listed names back to their bytes, so comparisons are exact even for names that are
// not UTF-8.
Names bytesOf(const QStringList& names)
{
    Names out;
    for (const QString& n : names)
        out << nativeName(n);
    return out;
}

// The order as the lists always had it, a comparison at a time: bytes with ASCII letters
// folded, the shorter of two names alike so far first, names folding alike by their bytes.
bool referenceLess(const QByteArray& a, const QByteArray& b)
{
    // Only A to Z are folded, by adding 32. Every other byte, including those at 0x80 and above,
    // compares by its value. So "_x" (0x5F) comes before "Zx", which folds to 0x7A.
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    // When the folded bytes agree up to the shorter length, the shorter name comes first: "ab"
    // before "ab.txt".
    if (a.size() != b.size())
        return a.size() < b.size();
    // Here both names have length n and fold alike, so the raw bytes decide. Capitals have the
    // lower bytes, which gives "AB" < "Ab" < "ab".
    return std::memcmp(a.constData(), b.constData(), size_t(n)) < 0;
}

}  // namespace

class TestFolderListing : public QObject {
    Q_OBJECT

private slots:
    void namesAreListedInTheirOrder_data()
    {
        QTest::addColumn<Names>("created");
        QTest::addColumn<Names>("listed");
        QTest::newRow("case: folded alike, capitals first")
            << Names{"b", "A", "a", "B", "ab", "AB", "Ab"} << Names{"A", "a", "AB", "Ab", "ab", "B", "b"};
        // "file02" comes before "file1" because '0' < '1'. "File2" folds to "file2" and comes
        // after "file10" because '2' > '1'.
        QTest::newRow("digits compare as characters")
            << Names{"file10", "file9", "file1", "File2", "file02"}
            << Names{"file02", "file1", "file10", "File2", "file9"};
        QTest::newRow("a name before the longer names it starts")
            << Names{"abc", "a", "ab.txt", "ab"} << Names{"a", "ab", "ab.txt", "abc"};
        QTest::newRow("punctuation sorts by its byte against folded letters")
            << Names{"Zx", "_x", "[x", "~x", "0x", " x"} << Names{" x", "0x", "[x", "_x", "Zx", "~x"};
        QTest::newRow("non-ASCII by its UTF-8 bytes, after ASCII and not folded")
            << Names{"\xc3\xa9" "clair", "zebra", "\xc3\x84pfel", "apfel", "Zoo", "\xc3\xa4pfel"}
            << Names{"apfel", "zebra", "Zoo", "\xc3\x84pfel", "\xc3\xa4pfel", "\xc3\xa9" "clair"};
        // Bytes 0x80, 0xC3 and 0xFF all sort after the ASCII letters, by their raw values,
        // unfolded.
        QTest::newRow("bytes that are not UTF-8 keep their place")
            << Names{"bad-\xff", "bad-\x80", "bad-a", "BAD-B", "bad-\xc3"} << Names{"bad-a", "BAD-B", "bad-\x80", "bad-\xc3", "bad-\xff"};
        // These names agree past the eighth and sixteenth bytes, so a comparison that reads
        // several bytes at once must find the part where they differ inside a later block.
        QTest::newRow("alike beyond eight and sixteen bytes")
            << Names{"holiday-photos-2024-0002.JPG", "Holiday-Photos-2024-0001.jpg", "holiday-photos-2024-0001.JPG",
                     "holiday-photos-2024", "holiday-photos-2023-9999.jpg", "holiday-photoS"}
            << Names{"holiday-photoS", "holiday-photos-2023-9999.jpg", "holiday-photos-2024",
                     "Holiday-Photos-2024-0001.jpg", "holiday-photos-2024-0001.JPG", "holiday-photos-2024-0002.JPG"};
    }
    // The same names are created once as files and once as folders, in separate folders, and both
    // lists must give the table's order. Sorting with referenceLess also checks the table itself.
    void namesAreListedInTheirOrder()
    {
        QFETCH(Names, created);
        QFETCH(Names, listed);
        QTemporaryDir files, folders;
        makeFiles(files.path(), created);
        makeFolders(folders.path(), created);
        QCOMPARE(bytesOf(listFiles(files.path(), FilePattern())), listed);
        QCOMPARE(bytesOf(listFolders(folders.path())), listed);
        Names sorted = created;
        std::sort(sorted.begin(), sorted.end(), referenceLess);
        QCOMPARE(sorted, listed);
    }

    // Many names alike in long runs, in the order a comparison at a time gives them: the
    // sort that reads eight bytes at a time must agree wherever the names part.
    void manyNamesAgreeWithAComparisonAtATime()
    {
        // The fixed seed makes every run build the same 3000 names.
        std::mt19937 random(13);
        const char* stems[] = {"IMG_", "img_", "DSC", "Scan_2024-01-", "holiday photos 2024 ", "a", "A", "\xc3\xa9t\xc3\xa9 "};
        // The alphabet mixes cases, digits, punctuation, a space and byte FF. The "- 1" below
        // keeps the terminating NUL out of the choices.
        const char alphabet[] = "aAbBzZ09_-. \xff";
        Names names;
        while (names.size() < 3000) {
            QByteArray n = stems[random() % std::size(stems)];
            const int extra = int(random() % 24);
            for (int i = 0; i < extra; ++i)
                n += alphabet[random() % (sizeof alphabet - 1)];
            // Duplicates are refused because creating a name twice leaves one file. The listing
            // would then be shorter than names.
            if (!n.startsWith('.') && !names.contains(n))
                names << n;
        }
        QTemporaryDir dir;
        makeFiles(dir.path(), names);
        std::sort(names.begin(), names.end(), referenceLess);
        QCOMPARE(bytesOf(listFiles(dir.path(), FilePattern())), names);
    }

    void oneReadingGivesBothLists()
    {
        QTemporaryDir dir;
        makeFiles(dir.path(), {"b.bmp", "A.GIF", "c.txt", ".hidden.bmp"});
        makeFolders(dir.path(), {"Sub", "a-sub", ".git"});
        QVERIFY(QFile::link("Sub", dir.filePath("link-to-sub")));
        QVERIFY(QFile::link("b.bmp", dir.filePath("link-to-b.bmp")));
        // The folder is read here, once. The file made next must not show up in either list.
        const FolderListing listing(dir.path());
        // What the lists show is what the folder held when it was read.
        makeFiles(dir.path(), {"later.bmp"});
        // The link to a folder is listed among the folders and .git is left out. The order follows
        // the folded comparison: "a-sub", "link-to-sub", "Sub".
        QCOMPARE(listing.folders().toStringList(), (QStringList{"a-sub", "link-to-sub", "Sub"}));
        QCOMPARE(listing.files(FilePattern()).toStringList(), (QStringList{"A.GIF", "b.bmp", "c.txt", "link-to-b.bmp"}));
        // The pattern matches A.GIF and b.bmp whatever the case of their extensions. It also
        // matches the link to b.bmp, and leaves c.txt out.
        const NameList pictures = listing.files(FilePattern(QStringLiteral(";*.BMP;*.gif")));
        QCOMPARE(pictures.toStringList(), (QStringList{"A.GIF", "b.bmp", "link-to-b.bmp"}));
        QCOMPARE(pictures.indexOf(QStringLiteral("link-to-b.bmp")), 2);
        QCOMPARE(pictures.indexOf(QStringLiteral("c.txt")), -1);
        // indexOf matches the exact name only, so "B.BMP" is not found even though the pattern
        // matching ignores case.
        QCOMPARE(pictures.indexOf(QStringLiteral("B.BMP")), -1);  // found by its exact name only
        // A default-constructed listing holds no files.
        QCOMPARE(FolderListing().files(FilePattern()).size(), 0);
    }
};

QTEST_MAIN(TestFolderListing)
#include "tst_folderlisting.moc"
