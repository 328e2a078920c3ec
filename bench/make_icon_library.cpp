// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a library of N icon groups (each 48, 32 and 16 pixels, as system libraries hold
// them) for the per-process extraction benchmark where no real one is installed.
//   make_icon_library N OUT.dll

#include "fixtures.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: make_icon_library N OUT.dll\n");
        return 2;
    }
    using namespace fern::test;
    IconGroups groups;
    for (int i = 0; i < std::atoi(argv[1]); ++i)
        groups.push_back({icoImage(patternImage(48, 48), 32), icoImage(patternImage(32, 32), 32),
                          icoImage(patternImage(16, 16), 8)});
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(makePe(groups, false)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
