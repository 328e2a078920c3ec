// The picture engine behind fernscope-icons: every command, with Qt's image support.

#include "iconscli.h"
#include "nativenames.h"
#include "thumbnail.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A thumbnail that may play a drawing with text needs fonts, and fonts need a GUI
// application; everything else decodes and writes files only and starts quicker without.
bool needsGui(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "thumbnail") != 0)
        return false;
    // Without O_NONBLOCK a FIFO would hold the open until a writer came. Only a regular file
    // is looked into; anything else is refused by the reader, with its error, and no fonts.
    const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    unsigned char head[16] = {};
    ssize_t n = -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return n >= 0 && fern::thumbnailMayDrawText(fern::ByteView(head, size_t(n)));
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
