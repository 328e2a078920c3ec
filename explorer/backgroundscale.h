// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Smooth reduction of a large image on a worker thread, for a picture shown smaller than
// its own size: averaging 24 megapixels down takes longer than a window may stall. Only the
// latest request counts, as with BackgroundPicture; the worker is its own, so that a
// reduction never waits behind a photograph still decoding.

#include "latestrequest.h"

#include <QImage>
#include <QObject>
#include <functional>

namespace fern {

class BackgroundScale : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(QImage)>;

    explicit BackgroundScale(QObject* parent = nullptr);

    // source smoothly scaled to size (ignoring its aspect); done runs later on this object's
    // thread with the result (null when memory ran out), unless a newer request or cancel()
    // came first or this object is gone by then.
    void request(const QImage& source, QSize size, Done done);
    void cancel() { latest_.cancel(); }
    bool pending() const { return latest_.pending(); }

private:
    LatestRequest<QImage> latest_;
};

}  // namespace fern
