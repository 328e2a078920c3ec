// SPDX-License-Identifier: GPL-3.0-or-later
// An SVG drawing reads nothing but its own file: every way Qt SVG has of opening another
// path (a style sheet instruction, an external picture or element, an entity, a style
// sheet import, a paint URL) is tried, absolute and relative to the current folder, against
// a regular file, a FIFO and a device, in each reader that meets drawings (the preview,
// the thumbnail and probe). The evidence is taken where the files are opened: the C
// library's open functions are interposed in this program and record every path asked for
// while a drawing is read and played; any path but the input fails the test. A recorded
// open is refused, so a FIFO cannot block the test on a reader that would wait on it.

#include "apperror.h"
#include "fixtures.h"
#include "iconscli.h"
#include "picture.h"
#include "thumbnail.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> recording{false};
QMutex recordLock;
QByteArray allowedPath;
QList<QByteArray> openedPaths;

// True when the open may go ahead; otherwise the path is recorded and the open refused.
bool admit(const char* path)
{
    if (!recording.load() || !path)
        return true;
    QMutexLocker lock(&recordLock);
    if (allowedPath == path)
        return true;
    openedPaths << QByteArray(path);
    errno = EACCES;
    return false;
}

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// Every name under which the C library opens a file by path, as the Qt libraries and this
// program call it; the definitions here come first in the lookup.
#define FERN_OPEN(name)                                                               \
    extern "C" int name(const char* path, int flags, ...)                             \
    {                                                                                 \
        mode_t mode = 0;                                                              \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                     \
            va_list ap;                                                               \
            va_start(ap, flags);                                                      \
            mode = mode_t(va_arg(ap, int));                                           \
            va_end(ap);                                                               \
        }                                                                             \
        static auto next = real<int (*)(const char*, int, ...)>(#name);               \
        return admit(path) ? next(path, flags, mode) : -1;                            \
    }
#define FERN_OPENAT(name)                                                             \
    extern "C" int name(int dir, const char* path, int flags, ...)                    \
    {                                                                                 \
        mode_t mode = 0;                                                              \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                                     \
            va_list ap;                                                               \
            va_start(ap, flags);                                                      \
            mode = mode_t(va_arg(ap, int));                                           \
            va_end(ap);                                                               \
        }                                                                             \
        static auto next = real<int (*)(int, const char*, int, ...)>(#name);          \
        return admit(path) ? next(dir, path, flags, mode) : -1;                       \
    }
FERN_OPEN(open)
FERN_OPEN(open64)
FERN_OPENAT(openat)
FERN_OPENAT(openat64)

extern "C" int __open_2(const char* path, int flags)
{
    static auto next = real<int (*)(const char*, int)>("__open_2");
    return admit(path) ? next(path, flags) : -1;
}
extern "C" int __open64_2(const char* path, int flags)
{
    static auto next = real<int (*)(const char*, int)>("__open64_2");
    return admit(path) ? next(path, flags) : -1;
}
extern "C" int __openat_2(int dir, const char* path, int flags)
{
    static auto next = real<int (*)(int, const char*, int)>("__openat_2");
    return admit(path) ? next(dir, path, flags) : -1;
}
extern "C" int __openat64_2(int dir, const char* path, int flags)
{
    static auto next = real<int (*)(int, const char*, int)>("__openat64_2");
    return admit(path) ? next(dir, path, flags) : -1;
}
extern "C" FILE* fopen(const char* path, const char* mode)
{
    static auto next = real<FILE* (*)(const char*, const char*)>("fopen");
    return admit(path) ? next(path, mode) : nullptr;
}
extern "C" FILE* fopen64(const char* path, const char* mode)
{
    static auto next = real<FILE* (*)(const char*, const char*)>("fopen64");
    return admit(path) ? next(path, mode) : nullptr;
}

using namespace fern;

namespace {

QByteArray pngBytes()
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

QByteArray svgWith(const QByteArray& prolog, const QByteArray& body)
{
    return prolog +
           "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "width='40' height='20' viewBox='0 0 40 20'><rect width='20' height='20' fill='blue'/>" +
           body + "</svg>\n";
}

// The readers, each as the program calls it; an AppError is an answer, not a failure.
enum class Reader { Preview, Thumbnail, Probe, ProbeDecode };

void readWith(Reader reader, const QString& path)
{
    try {
        switch (reader) {
        case Reader::Preview: {
            const Picture p = loadPicture(path, QSize(64, 64));
            QImage out(64, 32, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&out);
            p.draw(painter, QRectF(0, 0, 64, 32));
            break;
        }
        case Reader::Thumbnail: makeThumbnail(path, 64); break;
        case Reader::Probe:
        case Reader::ProbeDecode: {
            QString out, err;
            QTextStream o(&out), e(&err);
            const QStringList args = reader == Reader::Probe ? QStringList{"probe", path}
                                                             : QStringList{"probe", "--decode", path};
            runIconsCli(args, o, e);
            break;
        }
        }
    } catch (const AppError&) {
    }
}

}  // namespace

Q_DECLARE_METATYPE(Reader)

class TestSvgReach : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString oldCwd;

    QByteArray at(const char* name) const { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); }

    void writeFixtureFiles()
    {
        fern::test::writeFixture(dir.path(), "sheet.css", "rect { fill: red }\n");
        fern::test::writeFixture(dir.path(), "secret.txt", "not for drawings\n");
        fern::test::writeFixture(dir.path(), "pic.png", pngBytes());
        fern::test::writeFixture(dir.path(), "other.svg", svgWith("", "<rect id='a' width='5' height='5'/>"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // What an outside path could name: a readable file, a picture, a drawing, a FIFO.
        writeFixtureFiles();
        QCOMPARE(::mkfifo(at("pipe").constData(), 0600), 0);
        oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // Qt loads its image plugins the first time a picture is decoded; that happens here,
        // before anything is recorded.
        const QString warm = fern::test::writeFixture(
            dir.path(), "warm.svg",
            svgWith("", "<image width='4' height='4' xlink:href='data:image/png;base64," + pngBytes().toBase64() + "'/>"));
        for (Reader r : {Reader::Preview, Reader::Thumbnail, Reader::Probe, Reader::ProbeDecode})
            readWith(r, warm);
    }
    void cleanupTestCase() { QDir::setCurrent(oldCwd); }

    void nothingButTheInputIsOpened_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("svg");
        const QByteArray sheet = at("sheet.css"), pipe = at("pipe"), pic = at("pic.png"), other = at("other.svg");
        const QList<QPair<const char*, QByteArray>> cases = {
            {"stylesheet instruction, absolute",
             svgWith("<?xml version='1.0'?>\n<?xml-stylesheet type=\"text/css\" href=\"" + sheet + "\"?>\n", "")},
            {"stylesheet instruction, single quotes", svgWith("<?xml-stylesheet type='text/css' href='sheet.css'?>\n", "")},
            {"stylesheet instruction, relative", svgWith("<?xml-stylesheet type=\"text/css\" href=\"sheet.css\"?>\n", "")},
            {"stylesheet instruction, FIFO", svgWith("<?xml-stylesheet type=\"text/css\" href=\"" + pipe + "\"?>\n", "")},
            {"stylesheet instruction, device", svgWith("<?xml-stylesheet type=\"text/css\" href=\"/dev/zero\"?>\n", "")},
            {"stylesheet instruction inside the drawing",
             svgWith("", "<?xml-stylesheet type=\"text/css\" href=\"" + sheet + "\"?>")},
            {"picture, absolute", svgWith("", "<image width='9' height='9' xlink:href='" + pic + "'/>")},
            {"picture, relative", svgWith("", "<image width='9' height='9' xlink:href='pic.png'/>")},
            {"picture, file URL", svgWith("", "<image width='9' height='9' xlink:href='file://" + pic + "'/>")},
            {"picture, FIFO", svgWith("", "<image width='9' height='9' xlink:href='" + pipe + "'/>")},
            {"picture under another prefix",
             svgWith("", "<image width='9' height='9' q:href='" + pic + "' xmlns:q='urn:q'/>")},
            {"picture through an entity",
             svgWith("<!DOCTYPE svg [<!ENTITY where \"" + pic + "\">]>\n",
                     "<image width='9' height='9' xlink:href='&where;'/>")},
            {"element of another drawing", svgWith("", "<use xlink:href='" + other + "#a'/>")},
            {"style sheet import", svgWith("", "<style type='text/css'>@import url(" + sheet + "); @import 'sheet.css';</style>")},
            {"paint from a file", svgWith("", "<rect width='5' height='5' style='fill:url(file://" + sheet +
                                                  ")' stroke='url(" + sheet + ")'/>")},
            {"external document type", "<!DOCTYPE svg SYSTEM '" + sheet + "'>\n" + svgWith("", "")},
            {"external entity",
             "<!DOCTYPE svg [<!ENTITY s SYSTEM '" + at("secret.txt") + "'>]>\n" + svgWith("", "<text>&s;</text>")},
        };
        const QList<QPair<const char*, Reader>> readers = {{"preview", Reader::Preview},
                                                           {"thumbnail", Reader::Thumbnail},
                                                           {"probe", Reader::Probe},
                                                           {"probe --decode", Reader::ProbeDecode}};
        for (const auto& [readerName, reader] : readers)
            for (const auto& [caseName, svg] : cases)
                QTest::addRow("%s: %s", readerName, caseName) << reader << svg;
    }
    void nothingButTheInputIsOpened()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, svg);
        const QString input = fern::test::writeFixture(dir.path(), "drawing.svg", svg);
        {
            QMutexLocker lock(&recordLock);
            allowedPath = QFile::encodeName(input);
            openedPaths.clear();
        }
        recording = true;
        readWith(reader, input);
        recording = false;
        QMutexLocker lock(&recordLock);
        QCOMPARE(openedPaths, QList<QByteArray>());
    }

    // The interposition itself: a reader that opens another path is seen.
    void anOpenOutsideTheInputIsSeen()
    {
        {
            QMutexLocker lock(&recordLock);
            allowedPath = at("drawing.svg");
            openedPaths.clear();
        }
        recording = true;
        QFile outside(dir.filePath("sheet.css"));
        const bool opened = outside.open(QIODevice::ReadOnly);
        recording = false;
        QVERIFY(!opened);
        QMutexLocker lock(&recordLock);
        QCOMPARE(openedPaths, QList<QByteArray>{at("sheet.css")});
    }
};

QTEST_MAIN(TestSvgReach)
#include "tst_svgreach.moc"
