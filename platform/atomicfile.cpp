// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include "apperror.h"
#include "nativenames.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

void writeFileAtomically(const QString& path, const QByteArray& bytes, LinkPolicy links)
{
    if (const int number = atomic::writeFile(nativeName(path).toStdString(), bytes.constData(), size_t(bytes.size()), links))
        throw AppError(number);
}

AtomicFileBatch::~AtomicFileBatch() { discard(); }

void AtomicFileBatch::discard()
{
    for (const Pending& p : pending_)
        ::unlink(p.file.temp.c_str());
    pending_.clear();
}

void AtomicFileBatch::add(const QString& path, const QByteArray& bytes)
{
    try {
        atomic::Temporary t = atomic::writeTemporary(nativeName(path).toStdString(), bytes.constData(),
                                                     size_t(bytes.size()), false, links_, existing_);
        pending_.push_back({path, std::move(t)});
    } catch (const atomic::Failure& f) {
        throw AppError(f.number);
    }
}

std::vector<AtomicFileBatch::Failure> AtomicFileBatch::commit()
{
    std::vector<Failure> failures;
    // The contents first, before any name points at them: one sync for each file system the
    // files are on (usually one), which writes the data of every temporary file.
    std::vector<dev_t> devices;
    for (const Pending& p : pending_) {
        struct stat st;
        devices.push_back(::stat(p.file.temp.c_str(), &st) == 0 ? st.st_dev : dev_t(-1));
    }
    std::vector<bool> lost(pending_.size(), false);
    std::vector<dev_t> synced;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (std::find(synced.begin(), synced.end(), devices[i]) != synced.end())
            continue;
        synced.push_back(devices[i]);
        std::vector<std::string> ways{pending_[i].file.folder};
        for (size_t j = i; j < pending_.size(); ++j)
            if (devices[j] == devices[i])
                ways.push_back(pending_[j].file.temp);
        if (const int e = atomic::syncFileSystem(ways)) {
            // The data may not be on disk: no target is replaced by what might be lost.
            for (size_t j = i; j < pending_.size(); ++j) {
                if (devices[j] == devices[i]) {
                    ::unlink(pending_[j].file.temp.c_str());
                    failures.push_back({pending_[j].path, errorFromErrno(e)});
                    lost[j] = true;
                }
            }
        }
    }
    // Then the names, and one flush of each folder for its new entries.
    struct Placed {
        Pending pending;
        atomic::Kept kept;
    };
    std::vector<Placed> placed;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (lost[i])
            continue;
        Pending& p = pending_[i];
        try {
            atomic::Kept kept = atomic::putInPlace(p.file, existing_);
            placed.push_back({std::move(p), std::move(kept)});
        } catch (const atomic::Failure& f) {
            failures.push_back({p.path, AppError(f.number)});
        }
    }
    pending_.clear();
    std::vector<std::string> folders;
    for (const Placed& p : placed) {
        const std::string& folder = p.pending.file.folder;
        if (std::find(folders.begin(), folders.end(), folder) != folders.end())
            continue;
        folders.push_back(folder);
        std::vector<std::string> files;
        for (const Placed& q : placed)
            if (q.pending.file.folder == folder)
                files.push_back(q.pending.file.target);
        const int e = atomic::flushNames(folder, files);
        for (const Placed& q : placed) {
            if (q.pending.file.folder != folder)
                continue;
            atomic::settle(q.pending.file, q.kept, e == 0);
            // A file whose name may not survive a crash is not reported as written: it is
            // as it was before the batch.
            if (e != 0)
                failures.push_back({q.pending.path, errorFromErrno(e)});
        }
        if (e != 0)
            atomic::flushNames(folder, files);
    }
    return failures;
}

}  // namespace fern
