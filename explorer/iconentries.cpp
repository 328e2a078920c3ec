// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconentries.h"

#include "apperror.h"
#include "icongroup.h"
#include "icoreader.h"
#include "mappedfile.h"

#include <QLocale>
#include <optional>

namespace fern {

namespace {

// The group of icon index, with the file kept mapped for the caller's use of its bytes.
struct ReadGroup {
    MappedFile file;
    IconGroup group;
};

// Maps the file and asks the reader for group index, then checks the file is still whole before a
// missing group is reported as an invalid picture. Both the mapping and the group are moved into
// the result, so the bytes stay mapped for as long as the caller holds it.
ReadGroup readGroup(const QString& path, int index)
{
    MappedFile file(path);
    std::optional<IconGroup> group = IconGroupReader(file.bytes()).group(index);
    file.checkWhole();
    if (!group)
        throw AppError(err::InvalidPicture);
    return {std::move(file), std::move(*group)};
}

}  // namespace

QString entryLabel(const IconGroupEntry& entry)
{
    QString label = QStringLiteral("%1x%2, %3-bit").arg(entry.imageWidth).arg(entry.imageHeight).arg(entry.depth);
    if (entry.png)
        label += QStringLiteral(" PNG");
    return label;
}

// The details use English digit grouping: a BMP image of 9640 bytes reads "BMP, 9,640 bytes". Each
// row's size is the entry's image width and height.
std::vector<IconEntryRow> iconEntryRows(const QString& path, int index)
{
    std::vector<IconEntryRow> rows;
    try {
        const ReadGroup read = readGroup(path, index);
        for (const IconGroupEntry& e : read.group.entries)
            rows.push_back({entryLabel(e),
                            QStringLiteral("%1, %2 bytes")
                                .arg(e.png ? QStringLiteral("PNG") : QStringLiteral("BMP"),
                                     QLocale(QLocale::English).toString(qulonglong(e.image.size()))),
                            QSize(e.imageWidth, e.imageHeight)});
    } catch (const AppError&) {
        // Any read failure gives no rows at all, never a partial list.
        rows.clear();
    }
    return rows;
}

IconImage iconEntryImage(const QString& path, int index, int entry)
{
    const ReadGroup read = readGroup(path, index);
    if (entry < 0 || entry >= int(read.group.entries.size()))
        throw AppError(err::InvalidPicture);
    // The file is checked whole again after decoding. Only then is a failed decode reported as an
    // invalid picture.
    std::optional<IconImage> image = decodeIconImage(read.group.entries[size_t(entry)].image);
    read.file.checkWhole();
    if (!image)
        throw AppError(err::InvalidPicture);
    return std::move(*image);
}

QByteArray iconGroupFile(const QString& path, int index)
{
    const ReadGroup read = readGroup(path, index);
    const std::string ico = icoFileOf(read.group.entries);
    read.file.checkWhole();  // the images were copied just now: a file cut meanwhile is not whole
    return QByteArray(ico.data(), qsizetype(ico.size()));
}

// A 16x16 entry in a 100x60 box keeps its size at (42, 22). A 256x256 entry there scales to 60x60
// at (20, 0). expandedTo keeps a thin entry at least one pixel wide and tall; an empty size on
// either side gives a null rectangle.
QRect entryPlacement(QSize entry, QSize inner)
{
    if (entry.isEmpty() || inner.isEmpty())
        return {};
    const QSize shown = entry.width() <= inner.width() && entry.height() <= inner.height()
                            ? entry
                            : entry.scaled(inner, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return {QPoint((inner.width() - shown.width()) / 2, (inner.height() - shown.height()) / 2), shown};
}

}  // namespace fern
