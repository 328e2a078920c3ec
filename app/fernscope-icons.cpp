// SPDX-License-Identifier: GPL-3.0-or-later
// fernscope-icons: list, extract and probe icons and pictures from the command line.
//
// Listing reads headers only and is answered here by code free of Qt, so that a listing
// costs what a plain C++ program costs to start; so is a probe of bitmaps and icons, whose
// headers tell their size; so are thumbnails of icons, executables, BMP, JPEG, PNG and still WebP files,
// decoded here without Qt. Everything else (extraction, other thumbnails, probes that decode
// or meet drawings and other formats) is handed to fernscope-icons-engine, installed beside
// this program.

#include "entrylisting.h"
#include "errornumbers.h"
#include "iconlisting.h"
#include "mappedbytes.h"
#include "outputname.h"
#include "pictureprobe.h"
#include "pngwrite.h"
#include "quickthumbnail.h"
#include "wholefile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int listFiles(int count, char** files)
{
    int status = 0;
    for (int i = 0; i < count; ++i) {
        try {
            fern::MappedBytes file(files[i]);
            std::string text = fern::listingText(files[i], fern::listIcons(file.bytes()));
            file.checkWhole();  // a listing read while the file shrank is not the file's
            std::fwrite(text.data(), 1, text.size(), stdout);
        } catch (const fern::FileFailure& f) {
            std::fprintf(stderr, "%s: %s\n", fern::outputName(files[i]).c_str(), fern::classicErrorDescription(f.number));
            status = 1;
        }
    }
    return status;
}

// A probe answered from the headers, when every file is a bitmap or icon whose headers this
// reader knows and whose name is plain ASCII (printed as the engine prints it). Anything
// else (a file that cannot be read, another kind, a damaged header) is left to the engine,
// which answers the same way and reports the errors; false then, with nothing printed.
bool probeHere(int count, char** files)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        for (const char* c = files[i]; *c; ++c)
            if (static_cast<unsigned char>(*c) >= 0x80)
                return false;
        try {
            fern::MappedBytes file(files[i]);
            auto probed = fern::probePictureHeaders(file.bytes());
            if (!probed || file.shrank())
                return false;
            text += fern::probeLine(files[i], *probed);
        } catch (const fern::FileFailure&) {
            return false;
        }
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
}

std::string engineBeside()
{
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "fernscope-icons-engine";
    std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + "fernscope-icons-engine";
}

// `list --entries` and `--json`; false when the arguments are not that (left to the engine,
// which reports usage errors).
bool listEntriesHere(int argc, char** argv, int& status)
{
    bool entries = false, json = false;
    int i = 2;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--entries") == 0)
            entries = true;
        else if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else
            break;
    }
    if (i < argc && std::strcmp(argv[i], "--") == 0)
        ++i;
    if (!(entries || json) || i >= argc)
        return false;
    std::vector<std::string> files(argv + i, argv + argc);
    std::string out, err;
    status = fern::listEntries(files, json, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return true;
}

// `thumbnail INPUT OUTPUT SIZE` made here when the file is of a kind decoded without Qt;
// false, with nothing written, for anything else (other kinds, arguments the engine should
// judge, a file it should report, an output it should refuse), which the engine then does
// whole, reporting as it always does.
bool thumbnailHere(int argc, char** argv)
{
    int i = 2;
    if (i < argc && std::strcmp(argv[i], "--") == 0)
        ++i;
    if (argc - i != 3 || !*argv[i] || !*argv[i + 1])
        return false;
    const char* digits = argv[i + 2];
    long size = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9' || size > 100000)
            return false;
        size = size * 10 + (*c - '0');
    }
    if (size < 1 || size > fern::kMaxThumbnailSize || !*digits)
        return false;
    const auto image = fern::quickThumbnail(argv[i], int(size));
    if (!image)
        return false;
    const std::string png = fern::encodePng(*image);
    return !png.empty() && fern::writeWholeFile(argv[i + 1], png) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // "--" ends the options, as for every command: a file may be named "-x" or "--decode".
    const bool endMark = argc >= 3 && std::strcmp(argv[2], "--") == 0;
    const int first = endMark ? 3 : 2;
    int status = 0;
    if (argc > 2 && std::strcmp(argv[1], "list") == 0 && listEntriesHere(argc, argv, status))
        return status;
    const bool entryOption = argc > 2 && (std::strcmp(argv[2], "--entries") == 0 || std::strcmp(argv[2], "--json") == 0);
    if (argc > first && std::strcmp(argv[1], "list") == 0 && !entryOption)
        return listFiles(argc - first, argv + first);
    if (argc > first && std::strcmp(argv[1], "probe") == 0 && (endMark || std::strcmp(argv[2], "--decode") != 0) &&
        probeHere(argc - first, argv + first))
        return 0;
    if (argc > 1 && std::strcmp(argv[1], "thumbnail") == 0 && thumbnailHere(argc, argv))
        return 0;
    const std::string engine = engineBeside();
    argv[0] = const_cast<char*>(engine.c_str());
    ::execv(engine.c_str(), argv);
    std::fprintf(stderr, "fernscope-icons: cannot start %s\n", engine.c_str());
    return 2;
}
