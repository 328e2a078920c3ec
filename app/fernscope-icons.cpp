// fernscope-icons: list, extract and probe icons and pictures from the command line.

#include "iconscli.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // No window system: the commands decode, draw into images and write files only, and a
    // core application starts in a fraction of the time a GUI one needs.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return fern::runIconsCli(app.arguments().mid(1), out, err);
}
