// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepages.h"

#include <QStringDecoder>

namespace fern {

namespace {
// 0x80 to 0x9F of code page 1252; 0 marks the five undefined positions (kept as C1 controls).
constexpr char16_t k1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Maps a code page to a name for QStringDecoder. Any code page not listed here, 1252 among them,
// gives nullptr, so the caller falls back to its own decoding.
const char* encodingName(int codePage)
{
    switch (codePage) {
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}
}  // namespace

QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    // Code page 1252 never reaches the platform converter. Any other code page uses the converter
    // only when its name is known and the decoder is valid.
    if (codePage != 1252) {
        if (const char* name = encodingName(codePage)) {
            QStringDecoder decoder(name);
            if (decoder.isValid())
                return decoder.decode(bytes);
        }
    }
    QString out;
    out.reserve(bytes.size());
    // Fallback: each byte becomes exactly one UTF-16 unit, so the text has as many characters as
    // there are bytes. A byte from 0x80 to 0x9F takes the table's character when its entry is
    // nonzero, and otherwise keeps its own value as a C1 control. Every other byte keeps its
    // Latin-1 value, so 0x41 becomes U+0041.
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        char16_t u = (b >= 0x80 && b <= 0x9F && k1252High[b - 0x80]) ? k1252High[b - 0x80] : char16_t(b);
        out.append(QChar(u));
    }
    return out;
}

// Any charset not listed, 0 among them, gives 1252.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    case 77: return 10000;
    default: return 1252;
    }
}

}  // namespace fern
