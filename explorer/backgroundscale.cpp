#include "backgroundscale.h"

#include <QThreadPool>
#include <mutex>

namespace fern {

struct BackgroundScale::Shared {
    std::mutex mutex;
    quint64 latest = 0;
    BackgroundScale* owner = nullptr;  // null once the owner is destroyed

    bool wanted(quint64 ticket)
    {
        std::lock_guard lock(mutex);
        return owner && latest == ticket;
    }
};

namespace {
QThreadPool& worker()
{
    // Never destroyed: a reduction still running at exit must not hold up the program's end.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}
}  // namespace

BackgroundScale::BackgroundScale(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
}

BackgroundScale::~BackgroundScale()
{
    std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
}

void BackgroundScale::request(const QImage& source, QSize size, Done done)
{
    {
        std::lock_guard lock(shared_->mutex);
        ticket_ = ++shared_->latest;
    }
    done_ = std::move(done);
    const quint64 ticket = ticket_;
    std::shared_ptr<Shared> shared = shared_;
    // The copy shares the pixels: only read on the worker, never written by either side.
    worker().start([shared, ticket, source, size] {
        if (!shared->wanted(ticket))
            return;  // superseded while it waited
        QImage scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::lock_guard lock(shared->mutex);
        if (!shared->owner || shared->latest != ticket)
            return;
        BackgroundScale* owner = shared->owner;
        QMetaObject::invokeMethod(
            owner,
            [owner, ticket, scaled = std::move(scaled)]() mutable {
                if (owner->ticket_ != ticket || !owner->done_)
                    return;
                Done done = std::move(owner->done_);
                owner->done_ = nullptr;
                done(std::move(scaled));
            },
            Qt::QueuedConnection);
    });
}

void BackgroundScale::cancel()
{
    {
        std::lock_guard lock(shared_->mutex);
        ticket_ = ++shared_->latest;
    }
    done_ = nullptr;
}

}  // namespace fern
