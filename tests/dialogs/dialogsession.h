// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main-window session with the dialogs registered too, as main registers them, and
// short ways to reach a dialog and its controls by their design names.

#include "dialogwindows.h"
#include "mainwindowsession.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace fern::test {

class DialogSession : public MainWindowSession {
protected:
    void beginDialogSession()
    {
        static bool registered = false;
        if (!registered)
            registerDialogWindows();
        registered = true;
        beginSession();
    }
    void endDialogSession()
    {
        for (const char* w : {"setdirfrm", "Form2", "AboutForm", "Filemaint"})
            WindowRegistry::instance().unload(QString::fromLatin1(w));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!form)
            form = WindowRegistry::instance().existing<Form1>(QStringLiteral("Form1"));
        endSession();
    }
    static QWidget* dialog(const char* name) { return WindowRegistry::instance().existing(QString::fromLatin1(name)); }
    template <typename W>
    static W* dialog(const char* name)
    {
        return WindowRegistry::instance().existing<W>(QString::fromLatin1(name));
    }
    // The main window as the registry holds it now (the file dialog closes and reloads it).
    static Form1* mainWindow() { return WindowRegistry::instance().existing<Form1>(QStringLiteral("Form1")); }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

}  // namespace fern::test
