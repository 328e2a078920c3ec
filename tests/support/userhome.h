// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A home folder of the test's own, with or without its Pictures folder, so that the folders
// written into by default can be told from the program's own folder and the current one.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace fern::test {

class TemporaryHome {
public:
    // picturesName: the Pictures folder to make ("Pictures" is the XDG default); empty: none.
    // A name other than "Pictures" is announced in user-dirs.dirs, as xdg-user-dirs does for
    // a desktop in another language.
    explicit TemporaryHome(const QString& picturesName = QStringLiteral("Pictures"))
        : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(dir_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/.config")));
        if (picturesName.isEmpty())
            return;
        QDir(dir_.path()).mkpath(picturesName);
        pictures_ = dir_.path() + u'/' + picturesName;
        if (picturesName != QLatin1String("Pictures")) {
            QDir(dir_.path()).mkpath(QStringLiteral(".config"));
            QFile dirs(dir_.path() + QStringLiteral("/.config/user-dirs.dirs"));
            if (dirs.open(QIODevice::WriteOnly))
                dirs.write("XDG_PICTURES_DIR=\"$HOME/" + picturesName.toUtf8() + "\"\n");
        }
    }
    ~TemporaryHome()
    {
        qputenv("HOME", oldHome_);
        if (oldConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    QString path() const { return dir_.path(); }
    QString pictures() const { return pictures_; }  // empty when none was made

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldConfig_;
    QString pictures_;
};

}  // namespace fern::test
