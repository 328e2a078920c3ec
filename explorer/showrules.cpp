// SPDX-License-Identifier: GPL-3.0-or-later
#include "showrules.h"

#include "previewrules.h"

#include <QStringList>
#include <algorithm>

namespace fern {

std::vector<int> slideShowList(int fileCount, std::vector<int> selectedRows)
{
    // Out-of-range rows are removed, then sorted and de-duplicated. With 5 files, the rows {3, 3,
    // -1} leave only {3}, so the show covers every file.
    std::erase_if(selectedRows, [&](int r) { return r < 0 || r >= fileCount; });
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    if (selectedRows.size() >= 2)
        return selectedRows;
    // A negative count gives an empty list.
    std::vector<int> all(size_t(std::max(0, fileCount)));
    for (int i = 0; i < fileCount; ++i)
        all[size_t(i)] = i;
    return all;
}

bool isPictureName(const QString& name)
{
    static const QStringList endings = {QStringLiteral("bmp"), QStringLiteral("dib"), QStringLiteral("rle"),
                                        QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("peg"),
                                        QStringLiteral("jpe"), QStringLiteral("wmf"), QStringLiteral("emf"),
                                        QStringLiteral("ico"), QStringLiteral("cur")};
    // The match uses the lower-cased ending, so "PIC.JPEG" matches through "peg".
    return endings.contains(nameEnding(name));
}

}  // namespace fern
