// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One read of a folder, shared by the folder list and the file list: its subfolders and its
// other entries, hidden names (those starting with ".") left out, each list in the order
// the windows show. A folder of 100,000 files is read once per visit and both lists are cut
// from that reading; the names stay the file system's bytes, held together, until a list
// shows one.

#include "filepattern.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fern {

// A sorted list of names cut from a folder listing: one index per name, sharing the
// listing's bytes, so that a list of 100,000 names costs no string per name until asked.
class NameList {
public:
    NameList() = default;
    int size() const { return int(order_.size()); }
    bool isEmpty() const { return order_.empty(); }
    QString at(int i) const;
    // The row of the entry named name, or -1.
    int indexOf(const QString& name) const;
    QStringList toStringList() const;

private:
    friend class FolderListing;
    struct Data;
    NameList(std::shared_ptr<const Data> data, std::vector<uint32_t> order)
        : data_(std::move(data)), order_(std::move(order)) {}

    std::shared_ptr<const Data> data_;
    std::vector<uint32_t> order_;  // entries of data_, in list order
};

class FolderListing {
public:
    FolderListing();  // an empty folder
    // Reads folder. Throws AppError when it cannot be read.
    explicit FolderListing(const QString& folder);

    // Subfolders (links to folders count), sorted.
    NameList folders() const;
    // The other entries (special files included) that match pattern, sorted.
    NameList files(const FilePattern& pattern) const;

private:
    struct Item {
        uint64_t prefix;  // eight bytes of the key, the first most significant
        uint32_t entry;
    };
    template <typename Accept>
    NameList sorted(Accept accept) const;
    void sortFrom(Item* begin, Item* end, size_t depth) const;
    static void radixSort(Item* begin, Item* end);

    std::shared_ptr<NameList::Data> data_;
};

// The order of the lists: names compared as bytes with ASCII letters folded, names that
// fold alike ordered by their bytes. Bytes beyond ASCII are compared as they are: a full
// Unicode case-insensitive compare would cost more than reading the folder.
bool lessFoldedName(const char* a, size_t an, const char* b, size_t bn);

}  // namespace fern
