// SPDX-License-Identifier: GPL-3.0-or-later
#include "nativenames.h"

#include <QFile>
#include <QStringList>

#include <climits>
#include <dirent.h>
#include <cstdlib>
#include <unistd.h>

namespace fern {

namespace {

// The carrying units are U+DC00 plus the byte. Only bytes 0x80 to 0xFF are ever carried, since any
// byte below 0x80 decodes as itself.
constexpr char16_t kCarriedFirst = 0xDC80, kCarriedLast = 0xDCFF;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at p (at most left bytes), or 0 when there is
// none: overlong forms, encoded surrogates and values past U+10FFFF are not well formed,
// so that writing the decoded text back as UTF-8 gives the same bytes.
int sequenceLength(const unsigned char* p, qsizetype left, char32_t* out)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        *out = c;
        return 1;
    }
    int n;
    char32_t v;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        v = c & 0x0F;
        // E0 with a second byte below A0 would spell a value under U+0800 (overlong). ED with a
        // second byte above 9F would spell a surrogate U+D800..U+DFFF.
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
        // Likewise, F0 with a second byte below 90 is overlong (under U+10000), and F4 with a
        // second byte above 8F goes past U+10FFFF.
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (left < n || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 1; i < n; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
        v = (v << 6) | (p[i] & 0x3F);
    }
    *out = v;
    return n;
}

void appendUtf8(QByteArray& out, char32_t v)
{
    if (v < 0x80) {
        out += char(v);
    } else if (v < 0x800) {
        out += char(0xC0 | (v >> 6));
        out += char(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        out += char(0xE0 | (v >> 12));
        out += char(0x80 | ((v >> 6) & 0x3F));
        out += char(0x80 | (v & 0x3F));
    } else {
        out += char(0xF0 | (v >> 18));
        out += char(0x80 | ((v >> 12) & 0x3F));
        out += char(0x80 | ((v >> 6) & 0x3F));
        out += char(0x80 | (v & 0x3F));
    }
}

}  // namespace

QString fromNativeName(const char* bytes, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype ascii = 0;
    // A pure ASCII name maps byte for byte to the same code units, so Latin-1 conversion is
    // enough.
    while (ascii < size && p[ascii] < 0x80)
        ++ascii;
    if (ascii == size)
        return QString::fromLatin1(bytes, size);
    QString out;
    // Each byte gives at most one UTF-16 unit (four bytes give one pair), so size is enough room.
    out.reserve(size);
    out += QLatin1StringView(bytes, ascii);
    for (qsizetype i = ascii; i < size;) {
        char32_t v;
        int n = sequenceLength(p + i, size - i, &v);
        if (n == 0) {
            // A byte that starts no well-formed sequence is carried alone, and decoding resumes at
            // the next byte, so later valid text still decodes.
            out += QChar(char16_t(0xDC00 + p[i]));
            ++i;
            continue;
        }
        if (v >= 0x10000) {
            out += QChar(QChar::highSurrogate(v));
            out += QChar(QChar::lowSurrogate(v));
        } else {
            out += QChar(char16_t(v));
        }
        i += n;
    }
    return out;
}

QByteArray nativeName(const QString& name)
{
    const qsizetype size = name.size();
    const QChar* s = name.constData();
    QByteArray out;
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = s[i].unicode();
        // A valid pair is joined before encoding: U+1F600 becomes F0 9F 98 80.
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(s[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, s[i + 1].unicode()));
            ++i;
        } else if (u >= kCarriedFirst && u <= kCarriedLast) {
            // A carried unit gives back its byte: U+DCFF becomes 0xFF.
            out += char(u - 0xDC00);
        } else {
            // Other lone surrogates come from no file name; they are written as their code
            // value, like any character, so that nothing is dropped.
            appendUtf8(out, u);
        }
    }
    return out;
}

QString displayName(const QString& name)
{
    QString out = name;
    const qsizetype size = out.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = out[i].unicode();
        // Valid pairs are stepped over. Every other surrogate, carried byte or not, is replaced in
        // place, so the length stays the same.
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(out[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(u))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

std::optional<QString> recoverNativePath(const QString& decoded)
{
    // Without U+FFFD nothing was lost in decoding, so the path is returned as given.
    if (!decoded.contains(QChar::ReplacementCharacter))
        return decoded;
    const QStringList parts = decoded.split(u'/');
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString real = part;
        if (part.contains(QChar::ReplacementCharacter)) {
            // A relative path's first part is looked up in the current folder. Later parts are
            // looked up in the path built so far, which already holds recovered bytes; an empty
            // path so far means the root.
            const QString folder = i == 0 ? QStringLiteral(".") : (out.isEmpty() ? QStringLiteral("/") : out);
            int matches = 0;
            if (DIR* d = ::opendir(nativeName(folder).constData())) {
                while (const dirent* e = ::readdir(d)) {
                    const QByteArray bytes(e->d_name);
                    // decodeName gives the same lossy text Qt handed back, so each name that shows
                    // like part matches. A folder that cannot be opened leaves part unchanged.
                    if (QFile::decodeName(bytes) == part) {
                        real = fromNativeName(bytes);
                        ++matches;
                    }
                }
                ::closedir(d);
            }
            if (matches > 1)
                return std::nullopt;
        }
        if (i > 0)
            out += u'/';
        out += real;
    }
    return out;
}

QString currentFolder()
{
    char buffer[PATH_MAX];
    // When getcwd fails, for example on a path longer than the buffer, the root is given instead.
    if (!::getcwd(buffer, sizeof buffer))
        return QStringLiteral("/");
    return fromNativeName(QByteArray(buffer));
}

bool setCurrentFolder(const QString& folder) { return ::chdir(nativeName(folder).constData()) == 0; }

QString environmentName(const char* variable)
{
    const char* v = std::getenv(variable);
    // An unset variable and an empty one both give an empty string.
    return v ? fromNativeName(QByteArray(v)) : QString();
}

}  // namespace fern
