// SPDX-License-Identifier: GPL-3.0-or-later
// The memory bounds of the tests rest on runInChild's figure: it must be what the child's own
// work took, not what the test process held when it forked (which, under the sanitizers,
// grows with every test before).
#include "faults.h"

#include <QtTest>

#include <cstring>
#include <vector>

using namespace fern::test;

class TestChildMemory : public QObject {
    Q_OBJECT
private slots:
    void countsTheChildsWorkNotTheParentsPages()
    {
        std::vector<char> held(200u << 20);
        std::memset(held.data(), 1, held.size());  // resident in the parent, and so at the fork
        const ChildOutcome idle = runInChild([] { return 0; });
        QCOMPARE(idle.exitCode, 0);
        QVERIFY2(idle.peakMb < 50, qPrintable(QStringLiteral("%1 MB for a child that did nothing").arg(idle.peakMb)));

        const ChildOutcome busy = runInChild([] {
            std::vector<char> taken(100u << 20);
            std::memset(taken.data(), 2, taken.size());
            return taken[12345] == 2 ? 0 : 1;
        });
        QCOMPARE(busy.exitCode, 0);
        QVERIFY2(busy.peakMb >= 95 && busy.peakMb < 150,
                 qPrintable(QStringLiteral("%1 MB for a child that took 100 MB").arg(busy.peakMb)));
        QCOMPARE(held[held.size() / 2], char(1));
    }
};

QTEST_MAIN(TestChildMemory)
#include "tst_childmemory.moc"
