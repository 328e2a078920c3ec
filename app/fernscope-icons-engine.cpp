// The picture engine behind fernscope-icons: every command, with Qt's image support.

#include "iconscli.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // No window system: the commands decode, draw into images and write files only.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return fern::runIconsCli(app.arguments().mid(1), out, err);
}
