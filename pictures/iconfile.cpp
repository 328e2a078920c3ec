// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconfile.h"

#include "anireader.h"
#include "apperror.h"
#include "icoreader.h"
#include "mappedfile.h"
#include "nativenames.h"
#include "pagedfile.h"

#include <QFile>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

std::optional<IconImage> groupImage(const ExeResources& exe, int index, IconTries& tries)
{
    auto entries = exe.group(index);
    if (!entries)
        return std::nullopt;
    return tries.decodeChosen(std::move(*entries), [&](const IconDirEntry& e) { return exe.iconData(e.offset); });
}

Icon single(IconImage img)
{
    Icon icon;
    icon.frames.push_back(std::move(img));
    return icon;
}

}  // namespace

IconFile::IconFile(ByteView file) : file_(file) { read(); }

IconFile::IconFile(const QString& path) : mapped_(std::make_shared<const MappedFile>(path)), file_(mapped_->bytes())
{
    read();
    mapped_->checkWhole();  // a count read from a file that shrank meanwhile is not its own
}

void IconFile::read()
{
    exe_ = ExeResources::open(file_);
    if (exe_)
        count_ = exe_->groupCount();
    else if (readIconDirectory(file_))
        count_ = 1;
    else
        count_ = aniHasFrame(file_) ? 1 : 0;
}

std::optional<Icon> IconFile::icon(int index) const
{
    if (index < 0 || index >= count_)
        return std::nullopt;
    std::optional<Icon> icon;
    try {
        if (exe_) {
            if (auto img = groupImage(*exe_, index, tries_))
                icon = single(std::move(*img));
        } else if (isAniFile(file_)) {
            icon = readAniFile(file_);
        } else if (auto img = readIcoFile(file_, tries_)) {
            icon = single(std::move(*img));
        }
    } catch (const std::bad_alloc&) {
        // An image too large for the memory left is an icon that cannot be read.
    }
    // An icon read while its file shrank is partly zeros, not the file's icon.
    if (mapped_ && mapped_->shrank())
        return std::nullopt;
    return icon;
}

int iconCountOf(ByteView file) { return IconFile(file).count(); }

std::optional<Icon> iconOf(ByteView file, int index) { return IconFile(file).icon(index); }

int iconCountOfFile(const QString& path)
{
    // Executables are counted from their headers and resource directory read a page at a
    // time, so that the count of a 200 MB library costs what that of a 1 MB one does.
    int fd = ::open(nativeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat st;
        std::optional<int> count;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            PagedFile paged(fd, uint64_t(st.st_size));
            if (paged.startsWith("MZ", 2)) {
                auto exe = BasicExeResources<PagedFile>::open(paged);
                count = exe ? exe->groupCount() : 0;
            }
        }
        ::close(fd);
        if (count)
            return *count;
    }
    try {
        return IconFile(path).count();
    } catch (const AppError&) {
        return 0;
    }
}

std::optional<Icon> iconOfFile(const QString& path, int index)
{
    try {
        return IconFile(path).icon(index);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

}  // namespace fern
