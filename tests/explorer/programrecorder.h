// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small programs that record how they were started: each writes its working folder and its
// arguments, NUL-separated, to NAME.rec beside it. Their folder goes first on PATH while the
// recorder lives, so that programs named in settings are found there.

#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace fern::test {

class ProgramRecorder {
public:
    ProgramRecorder()
    {
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin()) + ':' + oldPath_);
    }
    ~ProgramRecorder() { qputenv("PATH", oldPath_); }

    QString bin() const { return dir_.path(); }
    QString recordOf(const QString& name) const { return bin() + u'/' + name + QStringLiteral(".rec"); }

    // Makes a recording program at path (default: NAME in the recorder's folder).
    void add(const QString& name, QString path = {}) const
    {
        if (path.isEmpty())
            path = bin() + u'/' + name;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray out = QFile::encodeName(recordOf(name));
        f.write("#!/bin/sh\nprintf '%s\\0' \"$(pwd -P)\" \"$@\" > '" + out + ".tmp' && mv -f '" + out + ".tmp' '" +
                out + "'\n");
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser));
    }

    // The working folder and arguments name was started with; empty when it did not run
    // within a minute, which only a program that never started takes on a loaded machine.
    QStringList waitForRun(const QString& name) const
    {
        QFile f(recordOf(name));
        QDeadlineTimer deadline(60000);
        while (!f.exists() && !deadline.hasExpired())
            QTest::qWait(50);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList fields;
        for (const QByteArray& part : f.readAll().split('\0'))
            fields << QFile::decodeName(part);
        fields.removeLast();  // after the last NUL
        f.close();
        f.remove();
        return fields;
    }
    bool ran(const QString& name) const { return QFile::exists(recordOf(name)); }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

}  // namespace fern::test
