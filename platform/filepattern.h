// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file list's pattern: ";"-separated wildcards ("*" any run, "?" one character),
// matched without regard to ASCII case, as users of the classic pattern expect "*.BMP"
// to show "photo.bmp". Empty parts (the leading ";" buildpattern leaves) are ignored.
// "*.*" matches every name, with or without a dot.

#include <QByteArray>
#include <QString>
#include <vector>

namespace fern {

class FilePattern {
public:
    explicit FilePattern(const QString& pattern = QStringLiteral("*.*"));
    bool matches(const char* name, size_t length) const;
    bool matches(const QString& name) const;
    bool matchesEverything() const { return everything_; }

private:
    struct Part {
        QByteArray text;
        bool suffix;  // "*" then no wildcard: the name's end decides, with no search
    };
    std::vector<Part> parts_;
    bool everything_ = false;
};

}  // namespace fern
