// SPDX-License-Identifier: GPL-3.0-or-later
#include "backgroundscale.h"

namespace fern {

namespace {
QThreadPool& worker()
{
    static QThreadPool* pool = singleWorker();
    return *pool;
}
}  // namespace

BackgroundScale::BackgroundScale(QObject* parent) : QObject(parent), latest_(worker()) {}

void BackgroundScale::request(const QImage& source, QSize size, Done done)
{
    // The copy shares the pixels: only read on the worker, never written by either side.
    latest_.request([source, size] { return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); },
                    std::move(done));
}

}  // namespace fern
