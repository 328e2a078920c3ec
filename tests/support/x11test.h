// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests that run on a real X server with a window manager share (started by
// scripts/x11-smoke.sh): their main, which reports the whole program skipped (77) without
// such a server rather than passing with every case skipped, a rectangle written out for the
// log, and a screenshot at a named point when FERN_SMOKE_SHOTS names a folder.

#include <QApplication>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QtTest>
#include <cstdio>

namespace fern::test {

inline QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Lets the window manager and the server settle, then takes the screen into
// FERN_SMOKE_SHOTS/<file>.png; false when no folder is asked for.
inline bool screenshot(const QString& file)
{
    QTest::qWait(300);
    const QString folder = qEnvironmentVariable("FERN_SMOKE_SHOTS");
    if (folder.isEmpty())
        return false;
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), folder + u'/' + file + QStringLiteral(".png")});
    return true;
}

inline bool onAnXServer() { return qgetenv("QT_QPA_PLATFORM") == "xcb" && !qEnvironmentVariableIsEmpty("DISPLAY"); }

}  // namespace fern::test

#define FERN_X11_TEST_MAIN(TestClass)                                                                       \
    int main(int argc, char** argv)                                                                         \
    {                                                                                                       \
        if (!fern::test::onAnXServer()) {                                                                   \
            std::fprintf(stderr, "needs an X server with a window manager (scripts/x11-smoke.sh); skipped\n"); \
            return 77;                                                                                      \
        }                                                                                                   \
        QApplication app(argc, argv);                                                                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                            \
        TestClass test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                          \
        return QTest::qExec(&test, argc, argv);                                                             \
    }
