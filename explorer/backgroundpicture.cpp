#include "backgroundpicture.h"

#include <QThreadPool>
#include <exception>
#include <mutex>

namespace fern {

// What the worker and the window share: which request is the latest, and whether anyone is
// still there to take a result.
struct BackgroundPicture::Shared {
    std::mutex mutex;
    quint64 latest = 0;
    BackgroundPicture* owner = nullptr;  // null once the owner is destroyed

    bool wanted(quint64 ticket)
    {
        std::lock_guard lock(mutex);
        return owner && latest == ticket;
    }
};

namespace {
QThreadPool& worker()
{
    // Never destroyed: a decode still running at exit must not hold up the program's end.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}
}  // namespace

BackgroundPicture::BackgroundPicture(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
}

BackgroundPicture::~BackgroundPicture()
{
    std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
}

void BackgroundPicture::request(const QString& path, double pixelsPerInch, Done done)
{
    {
        std::lock_guard lock(shared_->mutex);
        ticket_ = ++shared_->latest;
    }
    done_ = std::move(done);
    const quint64 ticket = ticket_;
    std::shared_ptr<Shared> shared = shared_;
    worker().start([shared, ticket, path, pixelsPerInch] {
        if (!shared->wanted(ticket))
            return;  // superseded while it waited: never started
        std::optional<Picture> picture;
        try {
            picture = loadPicture(path, QSize(), pixelsPerInch);
        } catch (const std::exception&) {
            // Not decodable in full (damaged past its header, gone, too large): no picture.
        }
        std::lock_guard lock(shared->mutex);
        if (!shared->owner || shared->latest != ticket)
            return;
        // Posted to the owner: if it is destroyed before the event runs, the event goes with it.
        BackgroundPicture* owner = shared->owner;
        QMetaObject::invokeMethod(
            owner,
            [owner, ticket, picture = std::move(picture)]() mutable {
                if (owner->ticket_ != ticket || !owner->done_)
                    return;
                Done done = std::move(owner->done_);
                owner->done_ = nullptr;
                done(std::move(picture));
            },
            Qt::QueuedConnection);
    });
}

void BackgroundPicture::cancel()
{
    {
        std::lock_guard lock(shared_->mutex);
        ticket_ = ++shared_->latest;
    }
    done_ = nullptr;
}

}  // namespace fern
