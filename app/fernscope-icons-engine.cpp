// The picture engine behind fernscope-icons: every command, with Qt's image support.

#include "iconscli.h"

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
    return fern::runIconsCli(app->arguments().mid(1), out, err);
}
