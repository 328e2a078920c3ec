// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing side of the amplification test, run as a child process so that the test can
// measure its time and peak memory and stop it if it never ends:
//   amplification_child draw FILE   the picture in an image box, painted 60 times at one size
//                                   and once at another; prints "drawn" and its kind
//   amplification_child grid FILE   the main window with "preview" down picks FILE; prints
//                                   the graphic viewer's caption

#include "../explorer/mainwindowsession.h"
#include "apperror.h"
#include "imagebox.h"
#include "picture.h"
#include "viewers.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

using namespace fern;

namespace {

int draw(const QString& path)
{
    try {
        Picture picture = loadPicture(path);
        ImageBox box;
        box.resize(642, 482);
        box.setPicture(picture);
        for (int i = 0; i < 60; ++i)
            box.grab();
        box.resize(322, 242);
        box.grab();
        std::printf("drawn %d\n", int(picture.kind()));
        return 0;
    } catch (const AppError& e) {
        std::printf("error %d\n", e.number());
        return 3;
    }
}

class GridSession : public test::MainWindowSession {
public:
    QString run(const QString& path)
    {
        beginSession();
        const QString name = QFileInfo(path).fileName();
        QFile::copy(path, env->path(name));
        start();
        form->action(QStringLiteral("preview"))->setChecked(true);
        click(name);
        auto* viewer = WindowRegistry::instance().existing<GraphicViewer>(QStringLiteral("picform"));
        QString caption = viewer ? viewer->windowTitle() : QStringLiteral("no viewer");
        endSession();
        return caption;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("draw"))
        return draw(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("grid")) {
        std::printf("%s\n", qPrintable(GridSession().run(args[2])));
        return 0;
    }
    std::fprintf(stderr, "usage: amplification_child draw|grid FILE\n");
    return 2;
}
