// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtfreader.h"

#include "codepages.h"
#include "rtfpicture.h"
#include "rtftable.h"

#include <QHash>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace fern {

namespace {

constexpr int kMaxDepth = 4096;  // deeper groups are read as if flat, their braces still counted

// Paragraph properties, in twips where they are lengths; \pard restores these defaults.
struct ParaState {
    int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
    int left = 0, right = 0, firstLine = 0, before = 0, after = 0;
    bool inTable = false;
};

struct CharState {
    bool sameLook(const CharState& o) const
    {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
               underline == o.underline && strike == o.strike && colour == o.colour && highlight == o.highlight &&
               script == o.script && raise == o.raise;
    }
    int font = -1;  // -1: the document's default font (\deff)
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    bool hidden = false;
    int colour = 0, highlight = 0;
    int script = 0;  // 0 normal, 1 superscript, 2 subscript
    int raise = 0;   // \up (positive) or \dn (negative), half-points
    int uc = 1;
    bool skip = false;  // inside a destination whose text is not shown
    bool pict = false;  // inside a picture: its text is the picture's data in hex
    ParaState para;
};

struct FontEntry {
    QString name;
    int codePage = 0;  // 0: the document's
};

class Reader {
public:
    Reader(QByteArray bytes, QTextDocument* doc) : in_(std::move(bytes)), doc_(doc), cursor_(doc) {}

    // Reads up to about budget more input bytes; true once the whole input is read.
    bool advance(qsizetype budget)
    {
        if (!started_) {
            started_ = true;
            doc_->clear();
            // No undo history: the document is only ever shown.
            doc_->setUndoRedoEnabled(false);
            cursor_ = QTextCursor(doc_);
            stack_.push_back(CharState{});
        }
        // One edit block a slice: the document lays itself out once per slice, not per run.
        cursor_.beginEditBlock();
        const qsizetype n = in_.size();
        const qsizetype stop = budget >= n - pos_ ? n : pos_ + budget;
        qsizetype i = pos_;
        while (i < stop) {
            const char c = in_[i];
            if (c == '{') {
                flush();
                if (depth_ < kMaxDepth)
                    stack_.push_back(stack_.back());
                ++depth_;
                destinationStart_ = true;
                ++i;
            } else if (c == '}') {
                flush();
                if (depth_ > 0) {
                    if (depth_ <= kMaxDepth && stack_.size() > 1) {
                        leaveGroup();
                        stack_.pop_back();
                    }
                    --depth_;
                }
                destinationStart_ = false;
                ++i;
            } else if (c == '\\') {
                i = control(i + 1);
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                destinationStart_ = false;
                if (skipFallback_ > 0) {
                    --skipFallback_;
                } else {
                    text(c);
                }
                ++i;
            }
        }
        pos_ = i;
        flush();
        // Complete rows show now; a row cut short waits for its end unless the input has ended.
        writeRows(pos_ >= n);
        if (pos_ >= n) {
            if (breakPending_)
                cursor_.insertBlock();
            breakPending_ = false;
            // The last paragraph has no mark: it keeps the properties of its text.
            cursor_.setBlockFormat(blockFormat(lastTextPara_));
        }
        cursor_.endEditBlock();
        return pos_ >= n;
    }

private:
    CharState& st() { return stack_.back(); }

    void leaveGroup()
    {
        if (inFontTable_ && stack_.size() - 1 <= fontTableDepth_)
            inFontTable_ = false;
        if (inColourTable_ && stack_.size() - 1 <= colourTableDepth_) {
            inColourTable_ = false;
        }
        if (inPict_ && stack_.size() - 1 <= pictDepth_) {
            inPict_ = false;
            showPicture();
        }
    }

    void pictData(char c)
    {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            return;  // spaces and line breaks between the digits
        if (pictNibble_ < 0) {
            pictNibble_ = v;
        } else {
            pict_.data += char(pictNibble_ << 4 | v);
            pictNibble_ = -1;
        }
    }

    // At the end of a \pict group: the picture in the text, or an empty space of its size.
    void showPicture()
    {
        const RtfPict pict = std::exchange(pict_, RtfPict{});
        if (st().hidden)
            return;
        const std::optional<RtfPictures::Shown> shown = pictures_.render(pict);
        if (!shown)
            return;
        QString name;
        if (shown->image.isNull()) {
            name = QStringLiteral("rtfpict:blank");
            if (!blankAdded_) {
                QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
                blank.fill(Qt::transparent);
                doc_->addResource(QTextDocument::ImageResource, QUrl(name), blank);
                blankAdded_ = true;
            }
        } else {
            name = QStringLiteral("rtfpict:") + QString::number(++picturesShown_);
            doc_->addResource(QTextDocument::ImageResource, QUrl(name), shown->image);
        }
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(shown->size.width());
        f.setHeight(shown->size.height());
        const QString object(QChar::ObjectReplacementCharacter);
        if (st().para.inTable) {
            table_.addRun(object, f);
        } else {
            beginDocumentText();
            cursor_.insertText(object, f);
            lastTextPara_ = st().para;
        }
    }

    void text(char c)
    {
        if (inFontTable_) {
            if (c == ';')
            {
                fonts_[currentFont_].name = fontName_.trimmed();
                fontName_.clear();
                formats_.clear();
            }
            else
                fontName_ += QChar::fromLatin1(c);
            return;
        }
        if (inColourTable_) {
            if (c == ';') {
                colours_.push_back(qRgb(red_, green_, blue_));
            formats_.clear();
                red_ = green_ = blue_ = 0;
            }
            return;
        }
        if (st().skip || st().hidden)
            return;
        if (st().pict) {
            pictData(c);
            return;
        }
        pendingBytes_ += c;
    }

    int fontOf(const CharState& s) const { return s.font >= 0 ? s.font : defaultFont_; }

    int codePage() const
    {
        auto f = fonts_.find(fontOf(stack_.back()));
        if (f != fonts_.end() && f->second.codePage)
            return f->second.codePage;
        return documentCodePage_;
    }

    void flushBytes()
    {
        if (pendingBytes_.isEmpty())
            return;
        pendingText_ += decodeCodePage(pendingBytes_, codePage());
        pendingBytes_.clear();
    }

    // Runs alternate between a few looks: each look's format is built once and kept.
    const QTextCharFormat& format()
    {
        const CharState& s = stack_.back();
        for (const auto& [look, f] : formats_) {
            if (s.sameLook(look))
                return f;
        }
        if (formats_.size() >= 64)
            formats_.erase(formats_.begin());
        QTextCharFormat f;
        auto font = fonts_.find(fontOf(s));
        if (font != fonts_.end() && !font->second.name.isEmpty())
            f.setFontFamilies({font->second.name});
        const int halfPoints = std::clamp(s.halfPoints, 2, 3276);
        f.setFontPointSize(halfPoints / 2.0);
        if (s.script)
            f.setVerticalAlignment(s.script == 1 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
        else if (s.raise)  // raised or lowered at full size, by a share of the font's height
            f.setBaselineOffset(std::clamp(s.raise * 100.0 / halfPoints, -100.0, 100.0));
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        if (s.colour > 0 && s.colour < int(colours_.size()))
            f.setForeground(QColor(colours_[size_t(s.colour)]));
        if (s.highlight > 0 && s.highlight < int(colours_.size()))
            f.setBackground(QColor(colours_[size_t(s.highlight)]));
        formats_.emplace_back(s, f);
        return formats_.back().second;
    }

    // Text is inserted in runs: one insertion per change of format, not per character.
    void flush()
    {
        flushBytes();
        if (pendingText_.isEmpty())
            return;
        if (st().para.inTable) {
            table_.addRun(pendingText_, format());
        } else {
            beginDocumentText();
            cursor_.insertText(pendingText_, format());
            lastTextPara_ = st().para;
        }
        pendingText_.clear();
    }

    void writeRows(bool finish)
    {
        if (table_.writeTo(cursor_, finish))
            breakPending_ = false;  // the table ends the paragraph before it
    }

    // Text outside a table ends the table before it, and a paragraph mark before it starts
    // its paragraph. Marks are kept pending until then, so that a table right after a
    // paragraph follows it without an empty line between.
    void beginDocumentText()
    {
        if (!table_.empty())
            writeRows(true);
        if (breakPending_) {
            cursor_.insertBlock();
            breakPending_ = false;
        }
    }

    static QTextBlockFormat blockFormat(const ParaState& p)
    {
        QTextBlockFormat b;
        static const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        b.setAlignment(aligns[p.align & 3]);
        // Twips to pixels at 96 per inch, the unit the document lays out in.
        b.setLeftMargin(std::max(0, p.left) / 15.0);
        b.setRightMargin(std::max(0, p.right) / 15.0);
        b.setTextIndent(std::max(p.firstLine, -std::max(0, p.left)) / 15.0);
        b.setTopMargin(std::max(0, p.before) / 15.0);
        b.setBottomMargin(std::max(0, p.after) / 15.0);
        return b;
    }

    // The paragraph's properties as they stand at its end are the ones it keeps.
    void paragraph()
    {
        flush();
        if (st().para.inTable) {
            table_.endParagraph(blockFormat(st().para));
            return;
        }
        if (!table_.empty())
            writeRows(true);
        if (breakPending_)  // the paragraph before was empty
            cursor_.insertBlock();
        cursor_.setBlockFormat(blockFormat(st().para));
        breakPending_ = true;
    }

    void emitChar(char16_t u)
    {
        if (st().skip || st().hidden || st().pict || inFontTable_ || inColourTable_)
            return;
        flushBytes();
        pendingText_ += QChar(u);
    }

    // Reads a control word or symbol starting after the backslash; returns the next index.
    qsizetype control(qsizetype i)
    {
        const qsizetype n = in_.size();
        if (i >= n)
            return i;
        const char c = in_[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            if (c == '*') {  // "{\*\dest ...}": skip the destination unless it is known
                starred_ = true;
                return i + 1;
            }
            destinationStart_ = false;
            switch (c) {
            case '\'': {
                if (i + 2 < n) {
                    bool ok = false;
                    int v = in_.mid(i + 1, 2).toInt(&ok, 16);
                    if (ok) {
                        if (skipFallback_ > 0)
                            --skipFallback_;
                        else
                            text(char(v));
                    }
                }
                return std::min(n, i + 3);
            }
            case '~': emitChar(0x00A0); return i + 1;
            case '_': emitChar(0x2011); return i + 1;
            case '-': return i + 1;
            case '\n':
            case '\r':
                if (!st().skip && !inFontTable_)
                    paragraph();
                return i + 1;
            default:
                if (skipFallback_ > 0)
                    --skipFallback_;
                else
                    text(c);
                return i + 1;
            }
        }
        qsizetype start = i;
        while (i < n && i - start < 32 && ((in_[i] >= 'a' && in_[i] <= 'z') || (in_[i] >= 'A' && in_[i] <= 'Z')))
            ++i;
        const QByteArray word = in_.mid(start, i - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (i < n && in_[i] == '-') {
            negative = true;
            ++i;
        }
        qsizetype digits = i;
        while (i < n && in_[i] >= '0' && in_[i] <= '9' && i - digits < 10) {
            param = param * 10 + (in_[i] - '0');
            ++i;
            hasParam = true;
        }
        while (i < n && in_[i] >= '0' && in_[i] <= '9')  // absurdly long numbers: the rest ignored
            ++i;
        if (negative)
            param = -param;
        if (i < n && in_[i] == ' ')
            ++i;
        if (word == "bin") {
            flush();
            qsizetype skip = hasParam && param > 0 ? qsizetype(std::min<long long>(param, n - i)) : 0;
            if (st().pict && !st().skip && !st().hidden)  // a picture's data as it is
                pict_.data += in_.mid(i, skip);
            destinationStart_ = false;
            return i + skip;
        }
        word_(word, hasParam, int(std::clamp<long long>(param, -2147483647LL, 2147483647LL)));
        return i;
    }

    void word_(const QByteArray& w, bool hasParam, int p)
    {
        const bool atStart = std::exchange(destinationStart_, false);
        const bool starred = std::exchange(starred_, false);
        if (atStart && groupStart(w, starred))
            return;
        for (const Words* words : wordsNow()) {
            if (!words)
                break;
            if (const WordHandler handler = words->value(w)) {
                handler(*this, WordArgs{hasParam, p});
                return;
            }
        }
    }

    // A control word's parameter as the words in the text take it.
    struct WordArgs {
        bool hasParam;
        int p;
        // A toggle without a parameter, or with any but 0, turns its property on.
        bool on() const { return !hasParam || p != 0; }
        // Lengths beyond any page are taken as the page's width.
        int twips() const { return std::clamp(p, -31680, 31680); }
    };
    using WordHandler = void (*)(Reader&, WordArgs);

    // A change of look ends the run before it.
    template <typename Apply>
    void change(Apply apply)
    {
        flush();
        apply(st());
    }

    template <bool CharState::*Toggle>
    static void toggle(Reader& r, WordArgs a)
    {
        r.change([on = a.on()](CharState& s) { s.*Toggle = on; });
    }
    template <int Script>
    static void script(Reader& r, WordArgs)
    {
        r.change([](CharState& s) { s.script = Script; });
    }
    template <int CharState::*Index>
    static void charIndex(Reader& r, WordArgs a)
    {
        r.change([p = a.p](CharState& s) { s.*Index = p; });
    }
    template <int ParaState::*Length>
    static void length(Reader& r, WordArgs a)
    {
        r.st().para.*Length = a.twips();
    }
    template <int Align>
    static void align(Reader& r, WordArgs)
    {
        r.st().para.align = Align;
    }
    template <char16_t Char>
    static void character(Reader& r, WordArgs)
    {
        r.emitChar(Char);
    }

    // The control words that act on the text, its look and its tables; any other is ignored.
    static const QHash<QByteArray, WordHandler>& textWords()
    {
        static const QHash<QByteArray, WordHandler> words = {
            {"cell",
             [](Reader& r, WordArgs) {
                 r.flush();
                 r.table_.endCell(blockFormat(r.st().para));
             }},
            {"row",
             [](Reader& r, WordArgs) {
                 r.flush();
                 r.table_.endRow(r.cellRights_, r.rowLeft_);
                 if (r.table_.completeRows() >= RtfTable::kRowsPerTable)
                     r.writeRows(false);
             }},
            // A row's definition; some writers mark its paragraphs with nothing else.
            {"trowd",
             [](Reader& r, WordArgs) {
                 r.flush();
                 r.cellRights_.clear();
                 r.rowLeft_ = 0;
                 r.st().para.inTable = true;
             }},
            {"cellx",
             [](Reader& r, WordArgs a) {
                 if (r.cellRights_.size() < size_t(RtfTable::kMaxColumns))
                     r.cellRights_.push_back(a.twips());
             }},
            {"trleft", [](Reader& r, WordArgs a) { r.rowLeft_ = a.twips(); }},
            {"intbl",
             [](Reader& r, WordArgs) {
                 r.flush();
                 r.st().para.inTable = true;
             }},
            // A table inside a cell shows as a line of its cells.
            {"nestcell", &character<u'\t'>},
            {"nestrow", &character<0x2028>},
            {"par", &paragraphMark},
            {"sect", &paragraphMark},
            {"line", &character<0x2028>},
            {"tab", &character<u'\t'>},
            {"b", &toggle<&CharState::bold>},
            {"i", &toggle<&CharState::italic>},
            {"ul", &toggle<&CharState::underline>},
            {"ulnone", [](Reader& r, WordArgs) { r.change([](CharState& s) { s.underline = false; }); }},
            {"strike", &toggle<&CharState::strike>},
            {"v", &toggle<&CharState::hidden>},
            {"super", &script<1>},
            {"sub", &script<2>},
            {"nosupersub", &script<0>},
            {"up",
             [](Reader& r, WordArgs a) {
                 r.change([a](CharState& s) { s.raise = a.hasParam ? std::clamp(a.p, 0, 3276) : 6; });
             }},
            {"dn",
             [](Reader& r, WordArgs a) {
                 r.change([a](CharState& s) { s.raise = -(a.hasParam ? std::clamp(a.p, 0, 3276) : 6); });
             }},
            {"fs",
             [](Reader& r, WordArgs a) { r.change([a](CharState& s) { s.halfPoints = a.hasParam ? a.p : 24; }); }},
            {"f", &charIndex<&CharState::font>},
            {"cf", &charIndex<&CharState::colour>},
            {"highlight", &charIndex<&CharState::highlight>},
            {"cb", &charIndex<&CharState::highlight>},
            {"chcbpat", &charIndex<&CharState::highlight>},
            {"plain",
             [](Reader& r, WordArgs) {
                 r.change([](CharState& s) {
                     CharState fresh;
                     fresh.uc = s.uc;
                     fresh.para = s.para;
                     fresh.skip = s.skip;
                     s = fresh;
                 });
             }},
            {"pard",
             [](Reader& r, WordArgs) {
                 r.flush();  // text before it may belong to a table cell
                 r.st().para = ParaState{};
             }},
            {"ql", &align<0>},
            {"qc", &align<1>},
            {"qr", &align<2>},
            {"qj", &align<3>},
            {"li", &length<&ParaState::left>},
            {"ri", &length<&ParaState::right>},
            {"fi", &length<&ParaState::firstLine>},
            {"sb", &length<&ParaState::before>},
            {"sa", &length<&ParaState::after>},
            {"emdash", &character<0x2014>},
            {"endash", &character<0x2013>},
            {"bullet", &character<0x2022>},
            {"lquote", &character<0x2018>},
            {"rquote", &character<0x2019>},
            {"ldblquote", &character<0x201C>},
            {"rdblquote", &character<0x201D>},
        };
        return words;
    }

    static void paragraphMark(Reader& r, WordArgs)
    {
        if (!r.st().hidden)  // a hidden paragraph mark joins the paragraph to the next
            r.paragraph();
    }

    using Words = QHash<QByteArray, WordHandler>;

    // The tables a word is looked up in as the reader stands, first to last (unused places
    // are null); the first that knows the word acts, and a word none knows is ignored. Inside
    // the font and colour tables only their own words count; a skipped group or a picture
    // still takes the document's.
    std::array<const Words*, 3> wordsNow()
    {
        if (inColourTable_)
            return {&tableWords(), &colourWords(), nullptr};
        if (inFontTable_)
            return {&tableWords(), &fontWords(), nullptr};
        if (st().skip)
            return {&tableWords(), &documentWords(), nullptr};
        if (st().pict)
            return {&tableWords(), &documentWords(), &pictWords()};
        return {&tableWords(), &documentWords(), &textWords()};
    }

    // The first word of a group, which may name a destination; true when it has taken the
    // group. An unknown destination marked \* is skipped; the font and colour tables are read
    // even when marked.
    bool groupStart(const QByteArray& w, bool starred)
    {
        if (const DestinationHandler handler = destinationWords().value(w); handler && handler(*this, starred))
            return true;
        if (!starred || tableWords().contains(w))
            return false;
        skipGroup();
        return true;
    }

    void skipGroup()
    {
        flush();
        st().skip = true;
    }

    using DestinationHandler = bool (*)(Reader&, bool starred);

    // Destinations known by name, acted on only as the first word of a group.
    static const QHash<QByteArray, DestinationHandler>& destinationWords()
    {
        static const QHash<QByteArray, DestinationHandler> words = [] {
            QHash<QByteArray, DestinationHandler> w = {
                {"pict",
                 [](Reader& r, bool) {
                     if (r.st().skip || r.inPict_)
                         return false;
                     r.flush();
                     r.st().pict = true;
                     r.inPict_ = true;
                     r.pictDepth_ = r.stack_.size() - 1;
                     r.pictNibble_ = -1;
                     return true;
                 }},
                // The picture of a shape, stored beside a plain copy for older readers
                // (\nonshppict): its group is read as it stands.
                {"shppict", [](Reader&, bool) { return true; }},
                // A nested table's row ends in its properties (\nestrow inside): a line break.
                {"nesttableprops",
                 [](Reader& r, bool starred) {
                     if (!starred)
                         return false;
                     r.emitChar(0x2028);
                     r.skipGroup();
                     return true;
                 }},
            };
            // Destinations whose text is never shown.
            for (const char* name :
                 {"stylesheet", "info", "object", "header", "footer", "headerl", "headerr", "headerf", "footerl",
                  "footerr", "footerf", "fldinst", "themedata", "colorschememapping", "datastore", "latentstyles",
                  "listtable", "listoverridetable", "rsidtbl", "xmlnstbl", "generator", "filetbl", "revtbl", "footnote",
                  "annotation", "nonshppict", "nonesttables", "bkmkstart", "bkmkend", "private", "pgdsctbl", "mmathPr",
                  "author", "operator", "title", "comment", "company", "doccomm", "keywords", "subject"})
                w.insert(name, [](Reader& r, bool) {
                    r.skipGroup();
                    return true;
                });
            return w;
        }();
        return words;
    }

    // The font and colour tables start wherever they are met, even inside each other.
    static const Words& tableWords()
    {
        static const Words words = {
            {"fonttbl",
             [](Reader& r, WordArgs) {
                 r.flush();
                 r.inFontTable_ = true;
                 r.fontTableDepth_ = r.stack_.size() - 1;
             }},
            {"colortbl",
             [](Reader& r, WordArgs) {
                 r.flush();
                 r.inColourTable_ = true;
                 r.colourTableDepth_ = r.stack_.size() - 1;
                 r.colours_.clear();
             }},
        };
        return words;
    }

    template <int Reader::*Component>
    static void colourComponent(Reader& r, WordArgs a)
    {
        r.*Component = std::clamp(a.p, 0, 255);
    }

    static const Words& colourWords()
    {
        static const Words words = {
            {"red", &colourComponent<&Reader::red_>},
            {"green", &colourComponent<&Reader::green_>},
            {"blue", &colourComponent<&Reader::blue_>},
        };
        return words;
    }

    static const Words& fontWords()
    {
        static const Words words = {
            {"f",
             [](Reader& r, WordArgs a) {
                 r.currentFont_ = a.p;
                 r.fonts_[a.p];
                 r.fontName_.clear();
             }},
            {"fcharset",
             [](Reader& r, WordArgs a) {
                 if (r.currentFont_ >= 0)
                     r.fonts_[r.currentFont_].codePage = a.p == 0 ? 0 : codePageOfCharset(a.p);
             }},
            {"cpg",
             [](Reader& r, WordArgs a) {
                 if (r.currentFont_ >= 0 && a.p > 0)
                     r.fonts_[r.currentFont_].codePage = a.p;
             }},
        };
        return words;
    }

    // The words that set how the rest is read, taken even inside skipped groups and pictures.
    static const Words& documentWords()
    {
        static const Words words = {
            {"ansicpg",
             [](Reader& r, WordArgs a) {
                 if (a.p > 0)
                     r.documentCodePage_ = a.p;
             }},
            {"deff", [](Reader& r, WordArgs a) { r.defaultFont_ = a.p; }},
            {"uc", [](Reader& r, WordArgs a) { r.st().uc = std::clamp(a.p, 0, 16); }},
            // A 16-bit code, signed or not; a number beyond that names no character, and the
            // fallback that follows shows instead, as in a reader that does not know \u.
            {"u",
             [](Reader& r, WordArgs a) {
                 if (!a.hasParam || a.p < -32768 || a.p > 65535)
                     return;
                 r.emitChar(char16_t(a.p < 0 ? a.p + 65536 : a.p));
                 r.skipFallback_ = r.st().uc;
             }},
        };
        return words;
    }

    template <RtfPictFormat Format>
    static void pictFormat(Reader& r, WordArgs)
    {
        r.pict_.format = Format;
    }
    template <int RtfPict::*Field>
    static void pictField(Reader& r, WordArgs a)
    {
        r.pict_.*Field = a.p;
    }

    // Inside a picture: its format and sizes.
    static const Words& pictWords()
    {
        static const Words words = {
            {"pngblip", &pictFormat<RtfPictFormat::Png>},
            {"jpegblip", &pictFormat<RtfPictFormat::Jpeg>},
            {"emfblip", &pictFormat<RtfPictFormat::Emf>},
            {"wmetafile", &pictFormat<RtfPictFormat::Wmf>},
            {"dibitmap", &pictFormat<RtfPictFormat::Dib>},
            {"picw", &pictField<&RtfPict::width>},
            {"pich", &pictField<&RtfPict::height>},
            {"picwgoal", &pictField<&RtfPict::goalWidth>},
            {"pichgoal", &pictField<&RtfPict::goalHeight>},
            {"picscalex", &pictField<&RtfPict::scaleX>},
            {"picscaley", &pictField<&RtfPict::scaleY>},
        };
        return words;
    }

    const QByteArray in_;
    qsizetype pos_ = 0;
    bool started_ = false;
    QTextDocument* doc_;
    QTextCursor cursor_;
    std::vector<CharState> stack_;
    int depth_ = 0;
    bool destinationStart_ = false;
    bool starred_ = false;
    int skipFallback_ = 0;
    int documentCodePage_ = 1252;
    int defaultFont_ = 0;
    ParaState lastTextPara_;
    bool breakPending_ = false;  // a paragraph mark not yet in the document
    RtfTable table_;
    RtfPictures pictures_;
    RtfPict pict_;
    bool inPict_ = false;
    size_t pictDepth_ = 0;
    int pictNibble_ = -1;
    bool blankAdded_ = false;
    int picturesShown_ = 0;
    std::vector<int> cellRights_;  // of the row being defined, twips
    int rowLeft_ = 0;
    std::map<int, FontEntry> fonts_;
    bool inFontTable_ = false, inColourTable_ = false;
    size_t fontTableDepth_ = 0, colourTableDepth_ = 0;
    int currentFont_ = -1;
    QString fontName_;
    std::vector<QRgb> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    QByteArray pendingBytes_;
    QString pendingText_;
    std::vector<std::pair<CharState, QTextCharFormat>> formats_;
};

}  // namespace

bool looksLikeRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

struct RtfLoader::Impl {
    Reader reader;
};

RtfLoader::RtfLoader(QByteArray bytes, QTextDocument* doc) : impl_(new Impl{Reader(std::move(bytes), doc)}) {}
RtfLoader::~RtfLoader() = default;
bool RtfLoader::advance(qsizetype budget) { return impl_->reader.advance(budget); }

void readRtf(const QByteArray& bytes, QTextDocument* doc)
{
    Reader reader(bytes, doc);
    reader.advance(bytes.size());
}

QString plainTextForDisplay(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeCodePage(bytes, 1252);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    constexpr int kLongLine = 4096;
    QString out;
    out.reserve(text.size() + text.size() / kLongLine + 16);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar ch = text[i];
        char16_t u = ch.unicode();
        if (u == u'\r') {  // CR LF, or a lone CR as old Macintosh files end their lines
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            u = u'\n';
            ch = QChar(u);
        }
        if (u == u'\n') {
            run = 0;
            out += ch;
            continue;
        }
        if (u < 0x20 && u != u'\t' && u != u'\f')
            ch = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            ch = QChar(char16_t(0x2421));
        out += ch;
        if (++run >= kLongLine) {
            out += u'\n';
            run = 0;
        }
    }
    return out;
}

}  // namespace fern
