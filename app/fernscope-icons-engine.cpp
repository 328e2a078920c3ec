// The picture engine behind fernscope-icons: every command, with Qt's image support.

#include "iconscli.h"
#include "nativenames.h"
#include "thumbnail.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// A thumbnail that may play a drawing with text needs fonts, and fonts need a GUI
// application; everything else decodes and writes files only and starts quicker without.
bool needsGui(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "thumbnail") != 0)
        return false;
    unsigned char head[16] = {};
    size_t n = 0;
    if (FILE* f = std::fopen(argv[2], "rb")) {
        n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    return fern::thumbnailMayDrawText(fern::ByteView(head, n));
}
}  // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (needsGui(argc, argv)) {
        // No display is needed or wanted: thumbnailers run without one.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout), err(stderr);
    // File names keep their bytes, which QCoreApplication::arguments() would not.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << fern::fromNativeName(QByteArray(argv[i]));
    return fern::runIconsCli(arguments, out, err);
}
