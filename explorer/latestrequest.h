// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work done on a worker thread for a window, where only the latest request counts: a newer
// request, or cancel(), supersedes the older, whose result is dropped and which never starts
// if it was still waiting. Work already running cannot be interrupted, so it runs out and is
// thrown away. The result is handed over on the thread that made the request, and never
// after the requester is gone.

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>

namespace fern {

template <typename Result>
class LatestRequest {
public:
    using Work = std::function<Result()>;
    using Done = std::function<void(Result)>;

    explicit LatestRequest(QThreadPool& worker) : worker_(worker), shared_(std::make_shared<Shared>())
    {
        shared_->owner = this;
    }
    ~LatestRequest()
    {
        std::lock_guard lock(shared_->mutex);
        shared_->owner = nullptr;
    }
    LatestRequest(const LatestRequest&) = delete;
    LatestRequest& operator=(const LatestRequest&) = delete;

    // work runs on the worker; done runs later on this thread with its result, unless a newer
    // request or cancel() came first or this object is gone by then.
    void request(Work work, Done done)
    {
        const quint64 ticket = supersede();
        done_ = std::move(done);
        std::shared_ptr<Shared> shared = shared_;
        worker_.start([shared, ticket, work = std::move(work)] {
            if (!shared->wanted(ticket))
                return;  // superseded while it waited: never started
            Result result = work();
            std::lock_guard lock(shared->mutex);
            if (!shared->owner || shared->latest != ticket)
                return;
            // Posted to the owner's context: if the owner goes before the event runs, the
            // event goes with it.
            LatestRequest* owner = shared->owner;
            QMetaObject::invokeMethod(
                &owner->context_,
                [owner, ticket, result = std::move(result)]() mutable {
                    if (owner->ticket_ != ticket || !owner->done_)
                        return;
                    Done done = std::move(owner->done_);
                    owner->done_ = nullptr;
                    done(std::move(result));
                },
                Qt::QueuedConnection);
        });
    }
    void cancel()
    {
        supersede();
        done_ = nullptr;
    }
    bool pending() const { return static_cast<bool>(done_); }

private:
    // What the worker and the requester share: which request is the latest, and whether
    // anyone is still there to take a result.
    struct Shared {
        std::mutex mutex;
        quint64 latest = 0;
        LatestRequest* owner = nullptr;  // null once the owner is destroyed

        bool wanted(quint64 ticket)
        {
            std::lock_guard lock(mutex);
            return owner && latest == ticket;
        }
    };

    quint64 supersede()
    {
        std::lock_guard lock(shared_->mutex);
        ticket_ = ++shared_->latest;
        return ticket_;
    }

    QThreadPool& worker_;
    std::shared_ptr<Shared> shared_;
    QObject context_;  // lives on the requesting thread
    quint64 ticket_ = 0;
    Done done_;
};

// A pool of one thread that is never destroyed: work still running at exit must not hold up
// the program's end.
inline QThreadPool* singleWorker()
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    return pool;
}

}  // namespace fern
