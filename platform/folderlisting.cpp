// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderlisting.h"

#include "apperror.h"
#include "nativenames.h"
#include "posixfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace fern {

struct NameList::Data {
    struct Entry {
        uint32_t offset;  // into names and keys
        uint32_t length;
        bool folder;
    };
    std::string names;  // every name's bytes, back to back
    std::string keys;   // the same with ASCII letters folded, at the same offsets
    std::vector<Entry> entries;

    const char* name(uint32_t entry) const { return names.data() + entries[entry].offset; }
    const char* key(uint32_t entry) const { return keys.data() + entries[entry].offset; }
};

namespace {

inline unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool entryIsFolder(int dirFd, const dirent* e)
{
    if (e->d_type == DT_DIR)
        return true;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    if (::fstatat(dirFd, e->d_name, &st, 0) != 0)
        return false;
    return S_ISDIR(st.st_mode);
}

// Up to eight bytes of key from offset at, most significant first and zero past the end: the
// same order as the bytes themselves, since no name holds a zero byte.
uint64_t prefixAt(const char* key, size_t length, size_t at)
{
    if (at + 8 <= length) {
        uint64_t v;
        std::memcpy(&v, key + at, 8);
        return __builtin_bswap64(v);  // the first byte most significant
    }
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = (v << 8) | (at + i < length ? static_cast<unsigned char>(key[at + i]) : 0u);
    return v;
}

}  // namespace

bool lessFoldedName(const char* a, size_t an, const char* b, size_t bn)
{
    const size_t n = std::min(an, bn);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (an != bn)
        return an < bn;
    return std::memcmp(a, b, n) < 0;
}

QString NameList::at(int i) const
{
    const uint32_t e = order_[size_t(i)];
    return fromNativeName(data_->name(e), qsizetype(data_->entries[e].length));
}

int NameList::indexOf(const QString& name) const
{
    const QByteArray bytes = nativeName(name);
    for (size_t i = 0; i < order_.size(); ++i) {
        const uint32_t e = order_[i];
        if (data_->entries[e].length == size_t(bytes.size()) &&
            std::memcmp(data_->name(e), bytes.constData(), size_t(bytes.size())) == 0)
            return int(i);
    }
    return -1;
}

QStringList NameList::toStringList() const
{
    QStringList out;
    out.reserve(qsizetype(order_.size()));
    for (int i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

FolderListing::FolderListing() : data_(std::make_shared<NameList::Data>()) {}

FolderListing::FolderListing(const QString& folder) : data_(std::make_shared<NameList::Data>())
{
    auto& names = data_->names;
    auto& keys = data_->keys;
    auto& entries = data_->entries;
    const FolderHandle f(nativeName(folder).constData());
    if (!f.isOpen())
        throw errorFromErrno(errno);
    const int fd = f.fd();
    // The folder's own size bounds the bytes of its names on the usual file systems: room
    // made once spares a folder of 100,000 names a dozen copies of what was read so far.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const size_t room = size_t(std::min<off_t>(st.st_size, off_t(64) << 20));
        names.reserve(room);
        keys.reserve(room);
        entries.reserve(room / 24);
    }
    errno = 0;
    while (const dirent* e = ::readdir(f.get())) {
        // Hidden names (".", "..", and every name starting with ".") are left out of both
        // lists, as Linux file browsers do.
        if (e->d_name[0] != '.') {
            const size_t length = std::strlen(e->d_name);
            entries.push_back({uint32_t(names.size()), uint32_t(length), entryIsFolder(fd, e)});
            names.append(e->d_name, length);
            // Folded once per name here, so that sorting compares plain bytes.
            for (size_t i = 0; i < length; ++i)
                keys.push_back(static_cast<char>(fold(static_cast<unsigned char>(e->d_name[i]))));
        }
        errno = 0;
    }
    if (errno != 0)
        throw errorFromErrno(errno);
}

// Sorts many items by their prefixes a byte at a time, least significant first, skipping
// the bytes in which all are alike (names of one folder share many): a few passes over the
// items instead of a comparison sort's n log n steps.
void FolderListing::radixSort(Item* begin, Item* end)
{
    const size_t n = size_t(end - begin);
    std::vector<Item> scratch(n);
    Item* from = begin;
    Item* to = scratch.data();
    for (int shift = 0; shift < 64; shift += 8) {
        size_t start[256] = {};
        for (size_t i = 0; i < n; ++i)
            ++start[(from[i].prefix >> shift) & 0xFF];
        if (start[(from[0].prefix >> shift) & 0xFF] == n)
            continue;
        size_t sum = 0;
        for (size_t& c : start) {
            const size_t count = c;
            c = sum;
            sum += count;
        }
        for (size_t i = 0; i < n; ++i)
            to[start[(from[i].prefix >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != begin)
        std::copy(from, from + n, begin);
}

// Sorts items by the keys of their entries from byte depth on, eight bytes at a time: each
// pass compares two numbers, and only names alike in those eight bytes go on to the next
// eight. Names whose keys are alike to the end are ordered by their own bytes.
void FolderListing::sortFrom(Item* begin, Item* end, size_t depth) const
{
    const NameList::Data& d = *data_;
    for (Item* i = begin; i != end; ++i)
        i->prefix = prefixAt(d.key(i->entry), d.entries[i->entry].length, depth);
    if (end - begin > 256)
        radixSort(begin, end);
    else
        std::sort(begin, end, [](const Item& a, const Item& b) { return a.prefix < b.prefix; });
    for (Item* run = begin; run != end;) {
        Item* next = run + 1;
        while (next != end && next->prefix == run->prefix)
            ++next;
        if (next - run > 1) {
            if (run->prefix & 0xFF) {
                sortFrom(run, next, depth + 8);  // alike so far and longer: the next eight
            } else {
                // The same key to its end, so the same length: the bytes decide.
                const size_t length = d.entries[run->entry].length;
                std::sort(run, next, [&d, length](const Item& a, const Item& b) {
                    return std::memcmp(d.name(a.entry), d.name(b.entry), length) < 0;
                });
            }
        }
        run = next;
    }
}

template <typename Accept>
NameList FolderListing::sorted(Accept accept) const
{
    const auto& entries = data_->entries;
    std::vector<Item> items;
    items.reserve(entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i)
        if (accept(entries[i]))
            items.push_back({0, i});
    sortFrom(items.data(), items.data() + items.size(), 0);
    std::vector<uint32_t> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].entry;
    return NameList(data_, std::move(order));
}

NameList FolderListing::folders() const
{
    return sorted([](const NameList::Data::Entry& e) { return e.folder; });
}

NameList FolderListing::files(const FilePattern& pattern) const
{
    const std::string& names = data_->names;
    return sorted([&names, &pattern](const NameList::Data::Entry& e) {
        return !e.folder && pattern.matches(names.data() + e.offset, e.length);
    });
}

}  // namespace fern
