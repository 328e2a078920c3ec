// SPDX-License-Identifier: GPL-3.0-or-later
#include "entrylisting.h"

#include "errornumbers.h"
#include "icongroup.h"
#include "mappedbytes.h"
#include "outputname.h"

#include <cstdio>

namespace fern {

namespace {

// The length of the UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8Length(const std::string& s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3,
    // 11110xxx gives 4. Any other lead, a sequence running past the end, or a following byte not
    // of the form 10xxxxxx gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    // Leads 0xC0 and 0xC1 could only encode values below 0x80, so they are rejected.
    if (n == 2 && c < 0xC2)
        return 0;  // overlong
    return n;
}

std::string hex4(unsigned v)
{
    char buf[8];
    // Masking to 16 bits keeps the result to four hex digits, which always fits the 8-byte buffer.
    std::snprintf(buf, sizeof buf, "%04x", v & 0xFFFF);
    return buf;
}

struct FileEntries {
    std::string text, json;
    std::vector<std::string> errors;
};

// Builds the text lines and the JSON object of one file in a single pass over its icon groups. A
// group that cannot be read adds an error line and an object with an error field. Unreadable
// entries within a readable group are counted in both outputs.
FileEntries entriesOf(const std::string& name, ByteView bytes)
{
    FileEntries r;
    const IconGroupReader reader(bytes);
    // The printed form is used for text and error lines, while the JSON keeps the raw name through
    // jsonString.
    const std::string shown = outputName(name);
    r.json = "{\"file\": " + jsonString(name) + ", \"icons\": [";
    for (int i = 0; i < reader.count(); ++i) {
        const std::string icon = std::to_string(i);
        r.json += std::string(i ? ", " : "") + "{\"index\": " + icon;
        const auto group = reader.group(i);
        if (!group) {
            r.errors.push_back(shown + ": icon " + icon + " cannot be read\n");
            r.json += ", \"error\": \"cannot be read\"}";
            continue;
        }
        r.json += ", \"entries\": [";
        for (size_t k = 0; k < group->entries.size(); ++k) {
            const IconGroupEntry& e = group->entries[k];
            const char* format = e.png ? "PNG" : "BMP";
            r.text += shown + '\t' + icon + '\t' + std::to_string(k) + '\t' + std::to_string(e.imageWidth) + '\t' +
                      std::to_string(e.imageHeight) + '\t' + std::to_string(e.depth) + '\t' + format + '\t' +
                      std::to_string(e.image.size()) + '\n';
            r.json += std::string(k ? ", " : "") + "{\"width\": " + std::to_string(e.imageWidth) +
                      ", \"height\": " + std::to_string(e.imageHeight) + ", \"depth\": " + std::to_string(e.depth) +
                      ", \"format\": \"" + format + "\", \"bytes\": " + std::to_string(e.image.size()) + "}";
        }
        r.json += "]";
        if (group->missing > 0) {
            r.errors.push_back(shown + ": icon " + icon + ": " + std::to_string(group->missing) +
                               (group->missing == 1 ? " entry" : " entries") + " cannot be read\n");
            r.json += ", \"unreadable\": " + std::to_string(group->missing);
        }
        r.json += "}";
    }
    r.json += "]}";
    // A file taken for an icon file yet holding no icons is reported as an invalid picture. Other
    // files without icons add no error.
    if (reader.count() == 0 && reader.isIconFile())
        r.errors.push_back(shown + ": " + classicErrorDescription(err::InvalidPicture) + '\n');
    return r;
}

}  // namespace

std::string jsonString(const std::string& name)
{
    std::string out = "\"";
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        const size_t n = utf8Length(name, i);
        if (n == 0) {
            out += "\\udc" + hex4(c).substr(2);
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u" + hex4(c);
        } else {
            out.append(name, i, n);
        }
        i += n;
    }
    return out + '"';
}

// Each file's output is kept only after its whole listing is built and checkWhole passes. A
// failure anywhere replaces the file's partial output with one error line, and the JSON with an
// error object.
int listEntries(const std::vector<std::string>& files, bool json, std::string& out, std::string& err)
{
    int status = 0;
    if (json)
        out += "[\n";
    bool first = true;
    for (const std::string& f : files) {
        std::string jsonLine;
        try {
            MappedBytes file(f);
            FileEntries e = entriesOf(f, file.bytes());
            file.checkWhole();  // a listing read while the file shrank is not the file's
            if (json)
                jsonLine = e.json;
            else
                out += e.text;
            for (const std::string& line : e.errors)
                err += line;
            if (!e.errors.empty())
                status = 1;
        } catch (const FileFailure& failure) {
            const char* description = classicErrorDescription(failure.number);
            err += outputName(f) + ": " + description + '\n';
            // The JSON error object carries the same description words as the error line.
            jsonLine = "{\"file\": " + jsonString(f) + ", \"error\": " + jsonString(description) + "}";
            status = 1;
        }
        if (json) {
            // Objects are joined by ",\n" with none before the first. An empty file list yields
            // "[\n]\n".
            out += (first ? "" : ",\n") + jsonLine;
            first = false;
        }
    }
    if (json)
        out += first ? "]\n" : "\n]\n";
    return status;
}

}  // namespace fern
