// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our own RTF reader for the text previews (there is no RTF library for C++ in Debian): fonts
// (\deff the default), sizes, bold, italic, underline, strike-through, hidden text, super- and
// subscript, colours, paragraphs with alignment, indents and spacing, tabs, tables (as text
// tables, rtftable.h), pictures (rtfpicture.h), \uN and \'hh characters (code page 1252
// unless \ansicpg or the font's charset says otherwise). Unknown destinations and objects are
// skipped; \binN data is jumped over. Nesting of any depth and unbalanced braces are read
// without recursion.

#include <QByteArray>

#include <memory>

class QTextDocument;

namespace fern {

bool looksLikeRtf(const QByteArray& bytes);
// Fills doc (cleared first) with the document's text and formatting.
void readRtf(const QByteArray& bytes, QTextDocument* doc);

// The same in slices, so that a large document can be shown while the rest is read.
class RtfLoader {
public:
    RtfLoader(QByteArray bytes, QTextDocument* doc);
    ~RtfLoader();
    // Reads about budget more bytes of the input; true when the document is complete.
    bool advance(qsizetype budget);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A plain file's bytes as text: UTF-8 when valid, else code page 1252. Control bytes other
// than tab, line and page breaks show as their visible symbols, and very long lines are
// broken for display, so that no file can hang or confuse the box.
QString plainTextForDisplay(const QByteArray& bytes);

}  // namespace fern
