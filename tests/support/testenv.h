// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private settings file, folder and screen for one test, undone when it ends.

#include "screenmetrics.h"
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace fern::test {

// Points the settings at a file inside its own temporary folder, sets the given screen metrics,
// and makes that folder's "files" subfolder the current directory. The destructor restores the old
// current directory and clears the metrics.
class TestEnv {
public:
    explicit TestEnv(ScreenMetrics screen = {1024, 768, 96.0})
    {
        useSettingsFile(dir.filePath(QStringLiteral("config/fernscope/fernscope.ini")));
        setScreenMetrics(screen);
        oldCwd = QDir::currentPath();
        QDir().mkpath(folder());
        QDir::setCurrent(folder());
    }
    // The body runs before dir is destroyed, so the test leaves the folder before it is removed.
    ~TestEnv()
    {
        QDir::setCurrent(oldCwd);
        clearScreenMetrics();
    }
    QString folder() const { return dir.filePath(QStringLiteral("files")); }
    QString path(const QString& name) const { return folder() + u'/' + name; }
    void touch(const QString& name, const QByteArray& bytes = "x") const
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    QTemporaryDir dir;
    QString oldCwd;
};

}  // namespace fern::test
