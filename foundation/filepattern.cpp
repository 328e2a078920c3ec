/*
 * Matches file names against a semicolon-separated list of wildcard patterns, comparing ASCII
 * letters without regard to case. The constructor splits and trims the list, converts each part to
 * native bytes once, and notes when any part is a catch-all. matches then tries each stored part
 * against the name's native bytes, and the QString overload converts the name the same way first.
 */
#include "filepattern.h"
#include "nativenames.h"

#include <QFile>

namespace fern {

namespace {

// Folds only ASCII A to Z, so non-ASCII letters in native names match only in the same case.
inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Iterative glob with single backtrack point: linear in practice, never exponential.
bool globMatch(const char* p, size_t pn, const char* s, size_t sn)
{
    // starP remembers the last '*' seen and starS the subject position it was first tried at; on a
    // mismatch the star absorbs one more character. Example: a*c against abc matches a, records
    // starP=1 starS=1, fails c against b, retries from si=2 and matches c.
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
    // Trailing stars match an empty rest, so *.txt* still matches a.txt.
    while (pi < pn && p[pi] == '*')
        ++pi;
    return pi == pn;
}

}  // namespace

FilePattern::FilePattern(const QString& pattern)
{
    for (const QString& part : pattern.split(u';')) {
        QString t = part.trimmed();
        if (t.isEmpty())
            continue;
        // One catch-all part makes the whole pattern match everything, even beside other parts.
        if (t == QStringLiteral("*.*") || t == QStringLiteral("*"))
            everything_ = true;
        parts_.push_back(nativeName(t));
    }
    // An empty or all-blank pattern string also matches everything.
    if (parts_.empty())
        everything_ = true;
}

bool FilePattern::matches(const char* name, size_t length) const
{
    if (everything_)
        return true;
    for (const QByteArray& p : parts_) {
        if (globMatch(p.constData(), size_t(p.size()), name, length))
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
