// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputname.h"

#include <algorithm>

namespace fern {

namespace {
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
}  // namespace

std::string outputName(const std::string& name)
{
    // A name with no control character is printed unchanged, even when it holds spaces or quotes.
    if (std::none_of(name.begin(), name.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); }))
        return name;
    std::string out = "'";
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (isControl(c)) {
            static const char digits[] = "01234567";
            // The quote is closed, the character written as $'\ooo' in three octal digits, and a
            // new quote opened; "a\nb" gives 'a'$'\012''b'.
            out += "'$'\\";
            out += digits[(c >> 6) & 7];
            out += digits[(c >> 3) & 7];
            out += digits[c & 7];
            out += "''";
        } else if (ch == '\'') {
            // A single quote inside the quotes is closed, escaped and reopened.
            out += "'\\''";
        } else {
            out += ch;
        }
    }
    out += '\'';
    return out;
}

}  // namespace fern
