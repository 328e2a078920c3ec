// Writes a starting corpus for each fuzz target: the fixtures the tests use, so that the
// fuzzers begin from valid files of every form rather than from nothing.
//   fuzz_seeds DIR   ->  DIR/dib, DIR/ico, DIR/ani, DIR/exe, DIR/metafile, DIR/svg, DIR/rtf, DIR/reduced

#include "fixtures.h"
#include "formatfixtures.h"
#include "metafixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QFile>

using namespace fern::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QDir root(QString::fromLocal8Bit(argv[1]));
    int n = 0;
    auto pngOf = [](const QImage& img) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return out;
    };
    auto seed = [&](const char* target, const QByteArray& bytes) {
        root.mkpath(QString::fromLatin1(target));
        QFile f(root.filePath(QStringLiteral("%1/seed%2").arg(QLatin1String(target)).arg(n++)));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    const QImage img = patternImage(13, 7);
    for (int depth : {1, 4, 8, 16, 24, 32})
        seed("dib", makeBmp(depth == 1 ? QImage(img).convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_ARGB32) : img, depth));
    seed("dib", makeBmp(img, 8, DibForm::Rle));
    seed("dib", makeBmp(img, 4, DibForm::Rle));
    seed("dib", makeBmp(img, 24, DibForm::Core));
    seed("dib", makeBmp(img, 24, DibForm::TopDown));
    seed("dib", makeBmp(img, 16, DibForm::Bitfields565));
    const QImage icon = patternImage(16, 16);
    QByteArray ico = makeIco({icoImage(icon, 8), icoImage(icon, 32), pngImage(icon)});
    seed("ico", ico);
    seed("ico", makeIco({icoImage(icon, 4)}, true));
    QByteArray frame = makeIco({icoImage(icon, 24)}, true);
    seed("ani", makeAni({frame, frame}, {0, 1, 0}, {5, 5, 5}));
    seed("ani", makeAni({frame}));
    IconGroups groups{{icoImage(icon, 8), icoImage(icon, 32)}, {icoImage(icon, 4)}};
    seed("exe", makePe(groups, false));
    seed("exe", makePe(groups, true));
    seed("exe", makeNe(groups));
    seed("metafile", makePlaceableWmf(100, 50, 1000, qRgb(1, 2, 3)));
    seed("metafile", makePlainWmf(60, 30, qRgb(1, 2, 3)));
    seed("metafile", makeEmf(2540, 1270, qRgb(1, 2, 3)));
    seed("metafile", makeBusyWmf(20));
    seed("svg", makeSvg("0 0 96 48", "<rect x='0' y='0' width='48' height='48' fill='red'/>"
                                     "<circle cx='70' cy='24' r='20' stroke='blue' fill='none'/>"
                                     "<text x='4' y='40' font-size='12'>Fern</text>"));
    seed("svg", makeSvg("0 0 10 10", "<defs><linearGradient id='g'><stop offset='0' stop-color='#00f'/>"
                                     "<stop offset='1' stop-color='#0f0'/></linearGradient></defs>"
                                     "<g transform='rotate(10)'><path d='M0 0 L10 10 Q5 0 0 10 Z' fill='url(#g)'/></g>"
                                     "<use xlink:href='#g'/><image width='2' height='2' xlink:href='data:image/png;base64,"
                                     + QString::fromLatin1(pngOf(solidImage(2, 2, qRgb(1, 2, 3))).toBase64()) + "'/>"));
    for (const char* format : {"png", "webp", "tiff"})
        seed("reduced", encodeWithQt(img, format, 80));
    seed("rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                "\\f0\\fs24 Plain \\b bold\\b0  \\cf1 red\\cf0 \\u8364? \\'e9\\par"
                "\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row}");
    seed("rtf", "{\\rtf1{\\pict\\wmetafile8\\picw100\\pich50 " + makePlaceableWmf(100, 50, 1000, qRgb(1, 2, 3)).mid(22).toHex() +
                "}\\par{\\pict\\dibitmap0 " + makeDib(patternImage(8, 8), 24).toHex() + "}}");
    return 0;
}
