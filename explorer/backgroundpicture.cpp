// SPDX-License-Identifier: GPL-3.0-or-later
#include "backgroundpicture.h"

#include <exception>

namespace fern {

namespace {
QThreadPool& worker()
{
    static QThreadPool* pool = singleWorker();
    return *pool;
}
}  // namespace

BackgroundPicture::BackgroundPicture(QObject* parent) : QObject(parent), latest_(worker()) {}

void BackgroundPicture::request(const QString& path, double pixelsPerInch, Done done)
{
    latest_.request(
        [path, pixelsPerInch]() -> std::optional<Picture> {
            try {
                return loadPicture(path, QSize(), pixelsPerInch);
            } catch (const std::exception&) {
                return std::nullopt;  // not decodable in full (damaged past its header, gone, too large)
            }
        },
        std::move(done));
}

}  // namespace fern
