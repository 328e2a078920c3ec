// SPDX-License-Identifier: GPL-3.0-or-later
// The picture engine behind fernscope-icons: every command, with Qt's image support.

#include "iconscli.h"
#include "nativenames.h"
#include "thumbnail.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The first bytes of a regular file; anything else (a FIFO, a device) is not read here, so
// that looking never blocks.
bool mayDrawText(const char* path)
{
    unsigned char head[16] = {};
    ssize_t n = 0;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::read(fd, head, sizeof head);
    ::close(fd);
    return fern::thumbnailMayDrawText(fern::ByteView(head, n > 0 ? size_t(n) : 0));
}

// A picture that may hold text (an SVG, a metafile) needs fonts, and fonts need a GUI
// application, or Qt ends the process the moment the text is measured; decoding bitmaps and
// icons and writing files start quicker without.
bool needsGui(int argc, char** argv)
{
    if (argc < 3)
        return false;
    int first = 2;
    if (std::strcmp(argv[1], "probe") == 0) {
        if (std::strcmp(argv[first], "--decode") == 0)
            ++first;
    } else if (std::strcmp(argv[1], "thumbnail") != 0 && std::strcmp(argv[1], "render") != 0) {
        return false;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0)
        ++first;
    if (std::strcmp(argv[1], "thumbnail") == 0)
        return first < argc && mayDrawText(argv[first]);
    if (std::strcmp(argv[1], "render") == 0)
        return true;  // a metafile or SVG drawing, by what the command is for
    for (int i = first; i < argc; ++i)
        if (mayDrawText(argv[i]))
            return true;
    return false;
}

// Standard error carries "FILE: description" lines that scripts and file managers read; Qt's
// own remarks (a missing runtime folder, a font it substitutes) are not about the files.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs(message.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietQt);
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
    return fern::runIconsCli(arguments, out, err, ::isatty(STDERR_FILENO) == 1);
}
