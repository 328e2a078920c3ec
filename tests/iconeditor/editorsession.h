// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor's window tests share: a private settings file and scripted dialogs, the
// editor loaded through the window registry as the program loads it, and mouse events in
// canvas cells.

#include "editform.h"
#include "editorwindows.h"
#include "picturearea.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "windowregistry.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest>
#include <cmath>
#include <memory>

namespace fern::test {

class EditorSession {
protected:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QPointer<editor::EditForm> ed;

    static void registerOnce()
    {
        static bool done = false;
        if (!done)
            registerEditorWindows();
        done = true;
    }
    void beginSession()
    {
        registerOnce();
        env = std::make_unique<TestEnv>();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void endSession()
    {
        // A modified image would ask about its edits and, unanswered, keep the editor open.
        if (ed)
            ed->setModified(QStringLiteral("Not modified"));
        WindowRegistry::instance().unload(QStringLiteral("editform"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs.reset();
        env.reset();
    }
    editor::EditForm* open()
    {
        ed = WindowRegistry::instance().window<editor::EditForm>(QStringLiteral("editform"));
        ed->show();
        return ed.data();
    }

    // Widget position of a pointer at (ux, uy) image units on the canvas.
    QPoint canvasPos(double ux, double uy) const
    {
        return ed->editpic->contentsRect().topLeft() + QPoint(int(std::lround(ux * 8)), int(std::lround(uy * 8)));
    }
    // A pointer that selects cell (i, j): in the cell's lower right quarter.
    QPoint cellPos(int i, int j) const { return canvasPos(i + 0.75, j + 0.75); }

    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = ed->editpic;
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    void press(QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, pos, b, b, mods);
        held_ = b;
    }
    void move(QPoint pos) { send(QEvent::MouseMove, pos, Qt::NoButton, held_); }
    void release(QPoint pos, Qt::MouseButton b = Qt::LeftButton)
    {
        held_ = Qt::NoButton;
        send(QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
    }
    // Press, move through the given points and release at the last.
    void drag(const QList<QPoint>& path, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(path.first(), b, mods);
        for (int i = 1; i < path.size(); ++i)
            move(path[i]);
        release(path.last(), b);
    }
    void click(QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(pos, b, mods);
        release(pos, b);
    }
    // Clicks a tool bar or menu entry the way the user does.
    void trigger(const char* name) { ed->action(QString::fromLatin1(name))->trigger(); }

    QRgb imagePixel(int i, int j) const { return ed->model.image.image().pixel(i, j) & 0xFFFFFF; }
    QRgb canvasPixel(int x, int y) const { return ed->model.canvas.image().pixel(x, y) & 0xFFFFFF; }
    QString label(const char* name) const { return ed->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    QColor swatch(const char* name) const
    {
        return ed->findChild<QFrame*>(QString::fromLatin1(name))->palette().color(QPalette::Window);
    }
    // Sets image pixels directly and shows them on the canvas, as an opened file would.
    void paintImage(const QList<QPair<QPoint, QRgb>>& pixels)
    {
        for (const auto& p : pixels)
            ed->model.image.setPixel(p.first.x(), p.first.y(), p.second);
        ed->model.redrawpic();
        ed->model.takeundo();
    }
    bool imageIs(const QImage& expected) const
    {
        return ed->model.image.image().convertToFormat(QImage::Format_RGB32)
               == expected.convertToFormat(QImage::Format_RGB32);
    }

private:
    Qt::MouseButton held_ = Qt::NoButton;
};

constexpr QRgb kMagenta = 0xFF00FF;
constexpr QRgb kBlue = 0x000080;
constexpr QRgb kWhite = 0xFFFFFF;

}  // namespace fern::test
