// SPDX-License-Identifier: GPL-3.0-or-later
#include "apperror.h"
#include "atomicfile.h"
#include "filepattern.h"
#include "fileservices.h"
#include "fileuris.h"
#include "fixtures.h"
#include "iconfile.h"
#include "nativenames.h"
#include "nativetree.h"
#include "picture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fern;
using namespace fern::test;

namespace {
// Creates a file by its raw bytes, as another program would, past any Qt encoding.
bool createRaw(const QByteArray& path, const QByteArray& contents)
{
    // Returns false if the open fails. Success also needs the full contents written and a
    // successful close.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure.
    const bool ok = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(fd) == 0 && ok;
}
}  // namespace

class TestNativeNames : public QObject {
    Q_OBJECT

private slots:
    void namesRoundTripByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // In every row, each byte that cannot be read as UTF-8 shows as its own U+FFFD.
        // "a\xe2\x82" shows 'a' and two of them, one per byte of the sequence cut short.
        const QString bad(QChar::ReplacementCharacter);
        QTest::newRow("ascii") << QByteArray("plain name.ico") << "plain name.ico";
        QTest::newRow("utf-8, 2 to 4 bytes") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")
                                             << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
        QTest::newRow("lone 0xff") << QByteArray("\xff.ico") << bad + ".ico";
        QTest::newRow("latin-1") << QByteArray("caf\xe9.bmp") << "caf" + bad + ".bmp";
        QTest::newRow("stray continuation") << QByteArray("a\x80z") << "a" + bad + "z";
        QTest::newRow("cut short at the end") << QByteArray("a\xe2\x82") << "a" + bad + bad;
        // Overlong forms, encoded surrogates, values past U+10FFFF and lead bytes F5 and above are
        // all refused byte by byte.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << bad + bad;
        QTest::newRow("overlong 3 bytes") << QByteArray("\xe0\x80\xaf") << bad + bad + bad;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xbf") << bad + bad + bad;
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << bad + bad + bad + bad;
        QTest::newRow("f5 lead byte") << QByteArray("\xf5\x80") << bad + bad;
        QTest::newRow("emoji then a carried byte") << QByteArray("\xf0\x9f\x98\x80\xdc")
                                                   << QString::fromUtf8("\xf0\x9f\x98\x80") + bad;
    }
    void namesRoundTripByteForByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString name = fromNativeName(bytes);
        // Whatever the bytes, fromNativeName followed by nativeName must return them unchanged.
        QCOMPARE(nativeName(name), bytes);
        QCOMPARE(displayName(name), shown);
        if (!shown.contains(QChar::ReplacementCharacter))
            QCOMPARE(name, shown);  // valid UTF-8 reads as it always did
    }

    void filesNamedInOtherEncodingsAreListedOpenedAndWritten()
    {
        NativeTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray icoName("\xff-icon.ico"), bmpName("caf\xe9.bmp"), textName("ok-\xc3\xa9.txt");
        QVERIFY(createRaw(folder + '/' + icoName, makeIco({icoImage(solidImage(32, 32, qRgb(1, 2, 3)), 24)})));
        QVERIFY(createRaw(folder + '/' + bmpName, makeBmp(patternImage(8, 4), 24)));
        QVERIFY(createRaw(folder + '/' + textName, "text"));

        // The names are compared as Latin-1 so each byte maps to one character. The order is by
        // raw bytes: 'c', then 'o', then FF, giving bmp, text, ico.
        const QStringList names = listFiles(dir.path(), FilePattern("*.*"));
        QStringList raw;
        for (const QString& n : names)
            raw << QString::fromLatin1(nativeName(n));
        QCOMPARE(raw, (QStringList{QString::fromLatin1(bmpName), QString::fromLatin1(textName),
                                   QString::fromLatin1(icoName)}));
        QCOMPARE(listFiles(dir.path(), FilePattern("*.ico")), QStringList{names[2]});

        // Each path is built from a listed name and must reach the same file through every loader
        // below.
        const QString ico = dir.path() + '/' + names[2];
        const QString bmp = dir.path() + '/' + names[0];
        QCOMPARE(existingFileName(ico), names[2]);
        QCOMPARE(fileAttributes(ico), 0);
        QCOMPARE(iconCountOfFile(ico), 1);
        QVERIFY(iconOfFile(ico, 0));
        QCOMPARE(loadPicture(bmp).bitmap().size(), QSize(8, 4));

        // Written under a name of the same kind: the bytes land on disk unchanged.
        const QByteArray outName("out-\xfe\xc3(.bin");
        writeFileAtomically(dir.path() + '/' + fromNativeName(outName), "written");
        struct stat st;
        QCOMPARE(::stat((folder + '/' + outName).constData(), &st), 0);
        // The file is found by its exact bytes and holds the 7 bytes of "written".
        QCOMPARE(qint64(st.st_size), qint64(7));
        // Exactly one entry starting with "out-" is left in the folder.
        QCOMPARE(listFiles(dir.path(), FilePattern("out-*")).size(), 1);
    }

    void fileUrisKeepTheBytes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("uri");
        QTest::newRow("plain") << QByteArray("/pics/a.bmp") << QByteArray("file:///pics/a.bmp");
        // The percent sign becomes %25 and the space %20. The slashes stay.
        QTest::newRow("space and percent") << QByteArray("/pics/100% a.ico") << QByteArray("file:///pics/100%25%20a.ico");
        QTest::newRow("utf-8") << QByteArray("/caf\xc3\xa9.png") << QByteArray("file:///caf%C3%A9.png");
        // Bytes at 0x80 and above, valid UTF-8 or not, are written as percent escapes in
        // upper-case hex.
        QTest::newRow("byte that is not utf-8") << QByteArray("/bad\xff.bmp") << QByteArray("file:///bad%FF.bmp");
        QTest::newRow("newline, hash and question mark") << QByteArray("/a\nb#c?.gif") << QByteArray("file:///a%0Ab%23c%3F.gif");
    }
    void fileUrisKeepTheBytes()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, uri);
        const QString name = fromNativeName(path);
        // One name gives one line ending in CRLF.
        QCOMPARE(fileUriList({name}), uri + "\r\n");
        // Two names give two lines, and reading them back restores the original bytes.
        const QStringList back = pathsOfUriList(fileUriList({name, name}));
        QCOMPARE(back.size(), 2);
        QCOMPARE(nativeName(back[0]), path);
    }

    void uriListsFromOtherProgramsAreRead_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("comment, then two") << QByteArray("# from a file manager\r\nfile:///a%20b\r\nfile:///c\r\n")
                                           << QStringList{"/a b", "/c"};
        QTest::newRow("localhost and the short form") << QByteArray("file://localhost/x\nfile:/y\n") << QStringList{"/x", "/y"};
        QTest::newRow("upper-case scheme, no line end") << QByteArray("FILE:///z") << QStringList{"/z"};
        // Other schemes, other hosts and a relative "file:" entry are dropped, leaving only "/d".
        QTest::newRow("other schemes and hosts left out")
            << QByteArray("http://example.org/a.png\r\nfile://elsewhere.example/b\r\nfile:relative\r\nfile:///d\r\n")
            << QStringList{"/d"};
        // The query and fragment are cut off, leaving only the path.
        QTest::newRow("query and fragment are not the name") << QByteArray("file:///e.png?x=1#f") << QStringList{"/e.png"};
    }
    void uriListsFromOtherProgramsAreRead()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, paths);
        QCOMPARE(pathsOfUriList(list), paths);
    }

    void currentFolderKeepsItsBytes()
    {
        NativeTemporaryDir dir;
        const QByteArray odd = QFile::encodeName(dir.path()) + "/dir-\xff";
        QCOMPARE(::mkdir(odd.constData(), 0755), 0);
        const QString before = currentFolder();
        // The process's current folder moves to one whose name holds byte FF, and must read back
        // as the same bytes. It is then restored to what it was before.
        QVERIFY(setCurrentFolder(fromNativeName(odd)));
        QCOMPARE(nativeName(currentFolder()), odd);
        QVERIFY(setCurrentFolder(before));
        QCOMPARE(listFolders(dir.path()).size(), 1);
        // The folder is listed with its raw name, byte FF included.
        QCOMPARE(nativeName(listFolders(dir.path()).first()), QByteArray("dir-\xff"));
    }
};

QTEST_MAIN(TestNativeNames)
#include "tst_nativenames.moc"
