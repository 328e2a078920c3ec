// Writes a starting corpus for each fuzz target: the fixtures the tests use, so that the
// fuzzers begin from valid files of every form rather than from nothing.
//   fuzz_seeds DIR   ->  DIR/dib, DIR/ico, DIR/ani, DIR/exe, DIR/metafile

#include "fixtures.h"
#include "metafixtures.h"

#include <QCoreApplication>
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
    return 0;
}
