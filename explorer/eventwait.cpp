// SPDX-License-Identifier: GPL-3.0-or-later
#include "eventwait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QTimer>

namespace fern {

namespace {

// Swallows the deferred deletion of held windows and remembers which ones asked.
class DeletionKeeper : public QObject {
public:
    // Installed on the application, the filter sees every DeferredDelete. One aimed at a held
    // object is swallowed and recorded, so it can be posted again when the last hold ends.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && counts.contains(watched)) {
            asked.insert(watched);
            return true;
        }
        return false;
    }
    // The number of live holds per object; an object is held while it has an entry here.
    QHash<QObject*, int> counts;
    QSet<QObject*> asked;
};

// The first hold creates it, and the destructor deletes it once no hold remains.
DeletionKeeper* keeper = nullptr;

}  // namespace

LoopHold::LoopHold(QObject* window) : key_(window)
{
    if (!keeper) {
        keeper = new DeletionKeeper;
        QCoreApplication::instance()->installEventFilter(keeper);
    }
    // The connection belongs to keeper, so it goes when keeper is deleted. Clearing asked on
    // destruction stops a deletion from being posted to an object that is already gone.
    QObject::connect(window, &QObject::destroyed, keeper, [](QObject* gone) {
        // Destroyed directly, not through a deferred deletion: nothing left to post later.
        if (keeper)
            keeper->asked.remove(gone);
    });
    ++keeper->counts[key_];
}

LoopHold::~LoopHold()
{
    if (!keeper)
        return;
    // Only the last hold on key_ posts the swallowed deletion again, and only when one was asked
    // for.
    if (--keeper->counts[key_] == 0) {
        keeper->counts.remove(key_);
        if (keeper->asked.remove(key_))
            QCoreApplication::postEvent(key_, new QDeferredDeleteEvent());
    }
    // Once no object is held, the filter comes off the application and keeper is freed; the next
    // hold installs a new one.
    if (keeper->counts.isEmpty()) {
        QCoreApplication::instance()->removeEventFilter(keeper);
        delete keeper;
        keeper = nullptr;
    }
}

// The const_cast only serves the lookup in a hash keyed by non-const pointers.
bool LoopHold::holds(const QObject* window) { return keeper && keeper->counts.contains(const_cast<QObject*>(window)); }

void processPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void waitQuietly(int ms, const std::function<bool()>& stop)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    // WaitForMoreEvents sleeps until an event arrives (the timer's timeout included), so the loop
    // does not spin; stop is checked after each batch.
    while (wake.isActive() && !(stop && stop()))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace fern
