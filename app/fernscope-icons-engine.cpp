// The picture engine behind fernscope-icons: every command, with Qt's image support.

#include "iconscli.h"
#include "nativenames.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    // No window system: the commands decode, draw into images and write files only. A
    // thumbnail may play a drawing with text, which needs fonts and so a GUI application;
    // the off-screen platform gives one without a display, as thumbnailers run.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "thumbnail") == 0) {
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
