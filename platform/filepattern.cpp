// SPDX-License-Identifier: GPL-3.0-or-later
#include "filepattern.h"
#include "nativenames.h"

#include <QFile>

namespace fern {

namespace {

// Only ASCII letters fold; bytes of multibyte characters are compared as they are, so non-ASCII
// letters still differ by case.
inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Iterative glob with single backtrack point: linear in practice, never exponential.
bool globMatch(const char* p, size_t pn, const char* s, size_t sn)
{
    // starP is size_t(-1) until a "*" is seen. On a mismatch after a star, the star takes one more
    // byte and matching resumes just past it, as "*.bmp" against "a.b.bmp" retries from each later
    // position.
    size_t pi = 0, si = 0, starP = size_t(-1), starS = 0;
    while (si < sn) {
        if (pi < pn && (p[pi] == '?' || fold(p[pi]) == fold(s[si]))) {
            ++pi;
            ++si;
        } else if (pi < pn && p[pi] == '*') {
            starP = pi++;
            starS = si;
        } else if (starP != size_t(-1)) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Stars left over at the pattern's end match the empty rest.
    while (pi < pn && p[pi] == '*')
        ++pi;
    return pi == pn;
}

bool endsWithFolded(const char* name, size_t length, const QByteArray& tail)
{
    const size_t n = size_t(tail.size());
    if (n > length)
        return false;
    const char* at = name + length - n;
    for (size_t i = 0; i < n; ++i)
        if (fold(at[i]) != fold(tail[qsizetype(i)]))
            return false;
    return true;
}

}  // namespace

FilePattern::FilePattern(const QString& pattern)
{
    for (const QString& part : pattern.split(u';')) {
        QString t = part.trimmed();
        if (t.isEmpty())
            continue;
        // The part is still stored, but matches returns early once everything_ is set.
        if (t == QStringLiteral("*.*") || t == QStringLiteral("*"))
            everything_ = true;
        const QByteArray text = nativeName(t);
        // "*.bmp" is stored as the tail ".bmp". A lone "*" becomes an empty tail, which every name
        // ends with.
        const bool suffix = text.startsWith('*') && !text.mid(1).contains('*') && !text.mid(1).contains('?');
        parts_.push_back({suffix ? text.mid(1) : text, suffix});
    }
    // A pattern that is empty or only ";" matches every name.
    if (parts_.empty())
        everything_ = true;
}

bool FilePattern::matches(const char* name, size_t length) const
{
    if (everything_)
        return true;
    for (const Part& p : parts_) {
        if (p.suffix ? endsWithFolded(name, length, p.text)
                     : globMatch(p.text.constData(), size_t(p.text.size()), name, length))
            return true;
    }
    return false;
}

bool FilePattern::matches(const QString& name) const
{
    QByteArray n = nativeName(name);
    return matches(n.constData(), size_t(n.size()));
}

}  // namespace fern
