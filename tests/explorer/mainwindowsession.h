// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every test of the main window needs: a private folder, settings file and screen,
// scripted dialogs, the program started as main starts it, and ways to reach its panels,
// buttons and menu entries by name and to click a file in the list.

#include "dialogseam.h"
#include "drives.h"
#include "explorerwindows.h"
#include "filelistbox.h"
#include "form1.h"
#include "scripteddialogs.h"
#include "startup.h"
#include "statuspanels.h"
#include "testenv.h"
#include "windowregistry.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace fern::test {

class MainWindowSession {
protected:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QPointer<Form1> form;

    static void registerWindowsOnce()
    {
        static bool done = false;
        if (!done)
            registerExplorerWindows();
        done = true;
    }
    void beginSession()
    {
        registerWindowsOnce();
        env = std::make_unique<TestEnv>(ScreenMetrics{1024, 768, 96.0});
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void endSession()
    {
        for (const char* w : {"txtform", "picform", "picformmdi"})
            WindowRegistry::instance().unload(QString::fromLatin1(w));
        delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setDriveSource({});
        dialogs.reset();
        env.reset();
    }

    Form1* start()
    {
        form = showMainWindow();
        return form.data();
    }
    QString panel(const char* key) const { return form->findChild<QLabel*>(QString::fromLatin1(key))->text(); }
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QAction* act(const QString& name) const { return form->findChild<QAction*>(name); }
    // Re-reads the list and clicks the entry of that name.
    void click(const QString& name)
    {
        form->file1->refresh();
        for (int i = 0; i < form->file1->listCount(); ++i) {
            if (form->file1->entry(i) == name) {
                form->file1->setListIndex(i);
                emit form->file1->entryClicked();
                return;
            }
        }
        QFAIL(qPrintable("no entry " + name));
    }
};

}  // namespace fern::test
