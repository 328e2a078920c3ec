// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Full-size decoding of a picture on a worker thread, so that the window showing it keeps
// answering while a large photograph decodes (a 24-megapixel JPEG takes seconds). Only the
// latest request counts: a newer one, or cancel(), supersedes the older, whose result is
// dropped and which never starts if it was still waiting. A decode already running cannot
// be interrupted (the image readers have no way to stop), so it runs out and is thrown
// away. One worker serves the whole program, so that clicking through a folder of large
// photographs never decodes more than one of them at a time.

#include "latestrequest.h"
#include "picture.h"

#include <QObject>
#include <functional>
#include <optional>

namespace fern {

class BackgroundPicture : public QObject {
    Q_OBJECT
public:
    // The picture, or nullopt when the file failed to decode in full.
    using Done = std::function<void(std::optional<Picture>)>;

    explicit BackgroundPicture(QObject* parent = nullptr);

    // Decodes path at its full size; done runs later on this object's thread, unless a newer
    // request or cancel() came first or this object is gone by then.
    void request(const QString& path, double pixelsPerInch, Done done);
    void cancel() { latest_.cancel(); }
    bool pending() const { return latest_.pending(); }

private:
    LatestRequest<std::optional<Picture>> latest_;
};

}  // namespace fern
