// SPDX-License-Identifier: GPL-3.0-or-later
// The folder save dialogs start in when no setting names one: the desktop's Pictures folder,
// else home; never the program's own folder nor the process's current one.

#include "userfolders.h"
#include "userhome.h"

#include <QCoreApplication>
#include <QtTest>

using namespace fern;
using namespace fern::test;

class TestUserFolders : public QObject {
    Q_OBJECT
private slots:
    void defaultSaveFolder_data()
    {
        QTest::addColumn<QString>("pictures");  // made under the home folder; empty: none
        QTest::addColumn<bool>("isPictures");
        QTest::newRow("Pictures") << "Pictures" << true;
        QTest::newRow("a Pictures folder of another name") << "Bilder" << true;
        QTest::newRow("no Pictures folder") << "" << false;
    }
    void defaultSaveFolder()
    {
        QFETCH(QString, pictures);
        QFETCH(bool, isPictures);
        TemporaryHome home(pictures);
        const QString folder = fern::defaultSaveFolder();
        QCOMPARE(folder, isPictures ? home.pictures() : home.path());
        QVERIFY(folder != QCoreApplication::applicationDirPath());
        QVERIFY(QFileInfo(folder).isDir());
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_userfolders.moc"
