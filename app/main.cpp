// Fernscope takes no command-line arguments: the main window's load step is the start.

#include "dialogseam.h"
#include "editorstartup.h"
#include "settingsstore.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fernscope"));
    fern::settingsStore().setWriteFailureReporter([](const QString& message) {
        fern::msgbox(message, fern::MsgButtons::Ok, fern::MsgIcon::Exclamation);
    });
    fern::registerExplorerWindows();
    fern::registerEditorWindows();
    if (!fern::showMainWindow())
        return 1;
    return app.exec();
}
