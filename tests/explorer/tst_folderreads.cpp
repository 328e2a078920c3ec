// SPDX-License-Identifier: GPL-3.0-or-later
// How often the main window reads a folder: once when it starts in it and once for each
// folder change, the folder list and the file list both cut from that one reading.

#include "dirlistbox.h"
#include "filelistbox.h"
#include "form1.h"
#include "mainwindowsession.h"

#include <QDir>
#include <QtTest>

#include <dirent.h>
#include <dlfcn.h>
#include <map>
#include <string>

// Every folder this program opens for reading, counted on its way to the C library: the
// libraries are linked in statically, so their calls resolve here first.
// The libraries' own start-up may open folders before this file's globals are made.
namespace {
std::map<std::string, int>& opened()
{
    static std::map<std::string, int> counts;
    return counts;
}
}  // namespace

extern "C" DIR* opendir(const char* name)
{
    static auto real = reinterpret_cast<DIR* (*)(const char*)>(::dlsym(RTLD_NEXT, "opendir"));
    ++opened()[name];
    return real(name);
}

using namespace fern;
using namespace fern::test;

namespace {
int readsOf(const QString& folder) { return opened()[QFile::encodeName(folder).toStdString()]; }
}  // namespace

class TestFolderReads : public QObject, protected MainWindowSession {
    Q_OBJECT

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void startingReadsTheFolderOnce_data()
    {
        QTest::addColumn<QString>("filters");  // the pattern the file list starts with
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("all files") << "1" << QStringList{"A.GIF", "b.bmp", "c.TXT"};
        QTest::newRow("bitmaps only") << "0100000000000" << QStringList{"b.bmp"};
    }
    void startingReadsTheFolderOnce()
    {
        QFETCH(QString, filters);
        QFETCH(QStringList, listed);
        writesetting(QStringLiteral("filters"), filters);
        for (const char* n : {"c.TXT", "b.bmp", "A.GIF"})
            env->touch(QString::fromLatin1(n));
        QDir(env->folder()).mkpath(QStringLiteral("Inner"));
        opened().clear();
        start();
        QCOMPARE(readsOf(env->folder()), 1);
        QCOMPARE(form->file1->path(), env->folder());
        QStringList shown;
        for (int i = 0; i < form->file1->listCount(); ++i)
            shown << form->file1->entry(i);
        QCOMPARE(shown, listed);
        QCOMPARE(form->Dir1->item(form->Dir1->count() - 1)->text().trimmed(), QStringLiteral("Inner"));
    }

    void aFolderChangeReadsTheNewFolderOnce()
    {
        QDir(env->folder()).mkpath(QStringLiteral("sub/deeper"));
        env->touch(QStringLiteral("sub/x.bmp"));
        start();
        opened().clear();
        const QString sub = env->path(QStringLiteral("sub"));
        form->Dir1->setPath(sub);
        QCOMPARE(readsOf(sub), 1);
        QCOMPARE(form->file1->path(), sub);
        QCOMPARE(form->file1->listCount(), 1);
        QCOMPARE(form->file1->entry(0), QStringLiteral("x.bmp"));
        QCOMPARE(form->Dir1->item(form->Dir1->count() - 1)->text().trimmed(), QStringLiteral("deeper"));
        // A refresh of the file list reads the folder again: it is asked to.
        form->mnuFileRefresh_Click();
        QCOMPARE(readsOf(sub), 2);
    }
};

QTEST_MAIN(TestFolderReads)
#include "tst_folderreads.moc"
