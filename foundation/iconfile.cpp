#include "iconfile.h"

#include "anireader.h"
#include "apperror.h"
#include "exeresources.h"
#include "icoreader.h"
#include "mappedfile.h"

namespace fern {

namespace {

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
