// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "form1.h"
#include "nativenames.h"
#include "windownames.h"
#include "windowregistry.h"

#include <QGuiApplication>
#include <QIcon>

namespace fern {

Form1* showMainWindow()
{
    // Every window without an icon of its own shows the program's.
    if (QGuiApplication::windowIcon().isNull())
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.fernscope.Fernscope.svg")));
    auto* form = WindowRegistry::instance().window<Form1>(windowname::mainWindow);
    if (!form)
        return nullptr;
    if (form->startState() == WindowState::Minimized)
        form->showMinimized();
    else
        form->show();
    return form;
}

Form1* showMainWindowAt(const QString& folder, const QString& file)
{
    // The main window's load step starts the lists on the current folder.
    if (!folder.isEmpty())
        setCurrentFolder(folder);
    Form1* form = showMainWindow();
    if (!form || file.isEmpty())
        return form;
    form->showEntry(file);
    return form;
}

}  // namespace fern
