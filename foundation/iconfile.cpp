/*
 * Counts and extracts icons by trying the possible containers in order: an executable's resource
 * icon groups first, then an ICO or CUR directory, then an ANI file. Executables hold icons
 * addressed by index, while the other kinds offer only index 0. The path-based functions map the
 * file and call the byte-based ones. iconCountOfFile is the exception: it first counts an
 * executable's groups through page-wise reads and maps the file only when that does not settle the
 * count.
 */
#include "iconfile.h"

#include "anireader.h"
#include "apperror.h"
#include "exeresources.h"
#include "icoreader.h"
#include "mappedfile.h"
#include "nativenames.h"
#include "pagedfile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fern {

namespace {

// Picks the preferred entry of the group and, when its image does not decode, drops it and picks
// again, so the first decodable entry in preference order wins.
std::optional<IconImage> groupImage(const ExeResources& exe, int index)
{
    auto entries = exe.group(index);
    if (!entries)
        return std::nullopt;
    std::vector<IconDirEntry> left = *entries;
    while (!left.empty()) {
        int pick = chooseIconEntry(left);
        if (auto img = decodeIconImage(exe.iconData(left[size_t(pick)].offset)))
            return img;
        left.erase(left.begin() + pick);
    }
    return std::nullopt;
}

Icon single(IconImage img)
{
    Icon icon;
    icon.frames.push_back(std::move(img));
    return icon;
}

}  // namespace

int iconCountOf(ByteView file)
{
    if (auto exe = ExeResources::open(file))
        return exe->groupCount();
    if (readIconDirectory(file))
        return 1;
    // An ANI file whose frames cannot be read counts 0 rather than falling through.
    if (isAniFile(file))
        return readAniFile(file) ? 1 : 0;
    return 0;
}

std::optional<Icon> iconOf(ByteView file, int index)
{
    if (index < 0)
        return std::nullopt;
    if (auto exe = ExeResources::open(file)) {
        if (auto img = groupImage(*exe, index))
            return single(std::move(*img));
        return std::nullopt;
    }
    if (index != 0)
        return std::nullopt;
    if (isAniFile(file))
        return readAniFile(file);
    if (auto img = readIcoFile(file))
        return single(std::move(*img));
    return std::nullopt;
}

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
            // Only files starting with MZ are counted here, and a failed resource parse still
            // counts 0 without mapping; other files leave count empty and go to the mapped path
            // below.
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
        MappedFile f(path);
        return iconCountOf(f.bytes());
    } catch (const AppError&) {
        return 0;
    }
}

std::optional<Icon> iconOfFile(const QString& path, int index)
{
    try {
        MappedFile f(path);
        return iconOf(f.bytes(), index);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

}  // namespace fern
