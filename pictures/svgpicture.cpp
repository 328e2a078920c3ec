// SPDX-License-Identifier: GPL-3.0-or-later
#include "svgpicture.h"

#include "bytereader.h"
#include "picture.h"
#include "rasterpictures.h"
#include "svgfonts.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <cctype>
#include <cmath>
#include <cstring>

namespace fern {

namespace {

// Far beyond hand-drawn and exported drawings, far below what would stall the player.
constexpr qsizetype kMaxSvgBytes = qsizetype(32) * 1024 * 1024;
constexpr int kMaxElements = 250000;
constexpr int kMaxDepth = 256;
// Entities are allowed (drawing programs declare a few namespace strings), but only plain
// text without references, so that their expansion is a sum rather than a power.
constexpr int kMaxEntities = 64;
constexpr qsizetype kMaxEntityValue = 1024;
constexpr qint64 kMaxExpansion = qint64(1) << 20;

// Only an XML document (after an optional byte-order mark and white space) can be an SVG
// drawing; gzip-compressed SVG is not taken, so no decompression bomb reaches the player.
bool startsLikeXml(const QByteArray& bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

qint64 occurrences(const QByteArray& bytes, const QByteArray& needle)
{
    qint64 n = 0;
    for (qsizetype at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + needle.size()))
        ++n;
    return n;
}

// The entities of the internal subset: plain text, few, short, and used within the budget.
bool entitiesAreTame(const QXmlStreamReader& xml, const QByteArray& bytes)
{
    if (xml.text().contains(u'%'))  // parameter entities
        return false;
    const QXmlStreamEntityDeclarations decls = xml.entityDeclarations();
    if (decls.size() > kMaxEntities)
        return false;
    qint64 expansion = 0;
    for (const QXmlStreamEntityDeclaration& d : decls) {
        // External entities would read other files; references inside values nest.
        if (!d.systemId().isEmpty() || !d.publicId().isEmpty() || !d.notationName().isEmpty())
            return false;
        if (d.value().size() > kMaxEntityValue || d.value().contains(u'&') || d.value().contains(u'<'))
            return false;
        const QByteArray reference = '&' + d.name().toUtf8() + ';';
        expansion += occurrences(bytes, reference) * (d.value().size() + 1);
        if (expansion > kMaxExpansion)
            return false;
    }
    return true;
}

// What the embedded pictures of one drawing may take together once Qt SVG has decoded them,
// which it does in full as it reads the drawing: a few bytes each may declare 5000 x 5000.
constexpr int64_t kEmbeddedBytes = int64_t(256) * 1024 * 1024;

// An embedded picture must be a bitmap by its own signature: Qt would take any format it
// can guess, an SVG included, which would then be read without these checks. Its declared
// size, and a progressive JPEG's coefficients, are taken from bytesLeft.
bool embeddedBitmapIsSafe(QStringView uri, int64_t& bytesLeft)
{
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0 || !uri.left(comma).endsWith(QStringLiteral(";base64"), Qt::CaseInsensitive))
        return false;
    const QByteArray data = QByteArray::fromBase64(uri.mid(comma + 1).toLatin1());
    const ByteView view(data.constData(), size_t(data.size()));
    const char* format = rasterFormatOf(view);
    if (!format)
        return false;
    const std::optional<QSize> size = qtBitmapSize(data, format);
    if (!size)
        return false;
    bytesLeft -= int64_t(size->width()) * size->height() * 4;
    if (qstrcmp(format, "jpeg") == 0)
        bytesLeft -= jpegCoefficientBytes(view).value_or(0);
    return bytesLeft >= 0;
}

// A reference stays inside the file: a fragment of this document, or an embedded bitmap.
// Links of <a> elements are not followed by the player and stay allowed.
bool referenceIsSafe(QStringView element, QStringView value, int64_t& embeddedBytesLeft)
{
    const QStringView v = value.trimmed();
    if (element == QLatin1String("a") || v.startsWith(u'#'))
        return true;
    if (v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return embeddedBitmapIsSafe(v, embeddedBytesLeft);
    return false;
}

enum class Scan { NotSvg, Refused, Safe };

Scan scan(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    bool rootSeen = false;
    int elements = 0, depth = 0;
    int64_t embeddedBytesLeft = kEmbeddedBytes;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!entitiesAreTame(xml, bytes))
                return Scan::Refused;
            break;
        case QXmlStreamReader::StartElement:
            if (!rootSeen && xml.name() != QLatin1String("svg"))
                return Scan::NotSvg;
            rootSeen = true;
            if (++elements > kMaxElements || ++depth > kMaxDepth)
                return Scan::Refused;
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                if (a.name() == QLatin1String("href") && !referenceIsSafe(xml.name(), a.value(), embeddedBytesLeft))
                    return Scan::Refused;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::EntityReference:  // an entity that was never declared
            return Scan::Refused;
        // No processing instruction is taken (the XML declaration is not one to the reader):
        // Qt SVG opens the path an xml-stylesheet instruction names, relative to the current
        // folder or absolute, whatever it is (a FIFO, a device, another user's file).
        case QXmlStreamReader::ProcessingInstruction:
            return Scan::Refused;
        default:
            break;
        }
    }
    if (xml.hasError() || !rootSeen)
        return rootSeen ? Scan::Refused : Scan::NotSvg;
    return Scan::Safe;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether &... at p is one of the references every XML document has: a character or one of
// the five predefined entities.
bool predefinedReference(const char* p, const char* end)
{
    for (const char* name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        const size_t n = std::strlen(name);
        if (size_t(end - p) >= n && std::memcmp(p, name, n) == 0)
            return true;
    }
    if (end - p < 4 || p[1] != '#')
        return false;
    const bool hex = p[2] == 'x';
    const char* q = p + (hex ? 3 : 2);
    const char* first = q;
    while (q < end && (std::isdigit(static_cast<unsigned char>(*q)) || (hex && std::isxdigit(static_cast<unsigned char>(*q)))))
        ++q;
    return q > first && q < end && *q == ';';
}

// The bytes below are read as the parser reads them only in UTF-8 (or an encoding it reads
// the same for every byte this pass looks at); a drawing that declares any other encoding is
// left to scan(), which reads it decoded.
bool declaresUtf8(QByteArrayView declaration)
{
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return true;
    qsizetype i = at + 8;
    while (i < declaration.size() && isXmlSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != '=')
        return false;
    ++i;
    while (i < declaration.size() && isXmlSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return false;
    const char quote = declaration[i];
    const qsizetype closing = declaration.indexOf(quote, i + 1);
    return closing > i && declaration.sliced(i + 1, closing - i - 1).compare("UTF-8", Qt::CaseInsensitive) == 0;
}

// Most drawings are plain markup: elements, attributes, text and comments under an svg root,
// after at most an XML declaration, with no document type, instruction, entity of their own or
// reference. For those the answer of scan() is known from one pass over the bytes, which spares
// a second parse beside Qt SVG's own (a sixth of a thumbnail's work). Only a drawing this pass
// proves safe is taken without scan(): anything else (a reference anywhere, even in a comment;
// a root that is not a plain <svg>; content after the root) is left to it. A drawing that is not
// well-formed XML is refused by Qt SVG itself, and the rules here hold for every one that is:
// tags are read as XML reads them, quoted values whole, so that nesting and elements counted
// here are the parser's own.
bool provedPlain(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        p += 3;
    if (end - p >= 6 && std::memcmp(p, "<?xml", 5) == 0 && isXmlSpace(p[5])) {
        const char* close = static_cast<const char*>(memmem(p, size_t(end - p), "?>", 2));
        if (!close || !declaresUtf8(QByteArrayView(p, close - p)))
            return false;
        p = close + 2;
    }
    // The references scan() checks are href attributes: any "href" at all, in any case of
    // letters and wherever it stands, is left to it.
    for (const char* q = p; q + 4 <= end; ++q)
        if ((q[0] | 0x20) == 'h' && (q[1] | 0x20) == 'r' && (q[2] | 0x20) == 'e' && (q[3] | 0x20) == 'f')
            return false;
    int elements = 0, depth = 0;
    bool rootSeen = false, rootClosed = false;
    while (p < end) {
        const char c = *p;
        if (c != '<') {
            // Only white space around the root.
            if ((!rootSeen || rootClosed) && !isXmlSpace(c))
                return false;
            if (c == '&' && !predefinedReference(p, end))
                return false;
            ++p;
        } else if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            const char* close = static_cast<const char*>(memmem(p + 4, size_t(end - p - 4), "-->", 3));
            if (!close)
                return false;
            p = close + 3;
        } else if (p + 1 >= end || p[1] == '!' || p[1] == '?' || rootClosed) {
            return false;  // a document type, a section of character data, an instruction
        } else if (p[1] == '/') {
            const char* close = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
            if (!close || --depth < 0)
                return false;
            rootClosed = depth == 0;
            p = close + 1;
        } else {
            if (!rootSeen && !(end - p > 4 && std::memcmp(p + 1, "svg", 3) == 0 &&
                               (isXmlSpace(p[4]) || p[4] == '>' || p[4] == '/')))
                return false;
            rootSeen = true;
            // To the tag's end, each quoted value whole: a value may hold '>' and "/>".
            const char* q = p + 1;
            char before = 0;
            while (q < end && *q != '>') {
                if (*q == '"' || *q == '\'') {
                    const char* closeQuote = static_cast<const char*>(std::memchr(q + 1, *q, size_t(end - q - 1)));
                    if (!closeQuote)
                        return false;
                    q = closeQuote;
                } else if (*q == '<') {
                    return false;
                }
                before = *q++;
            }
            // Counted as the parser counts: an empty element is opened and closed too.
            if (q >= end || ++elements > kMaxElements || depth + 1 > kMaxDepth)
                return false;
            if (before != '/')
                ++depth;
            rootClosed = depth == 0;
            p = q + 1;
        }
    }
    return rootClosed;
}

}  // namespace

SvgDrawing::~SvgDrawing() = default;

std::shared_ptr<const SvgDrawing> SvgDrawing::parse(const QByteArray& bytes)
{
    if (bytes.size() > kMaxSvgBytes || !startsLikeXml(bytes) || !(provedPlain(bytes) || scan(bytes) == Scan::Safe))
        return nullptr;
    auto renderer = std::make_unique<QSvgRenderer>();
    if (!renderer->load(withInstalledFamilies(bytes)) || !renderer->isValid())
        return nullptr;
    const QRectF box = renderer->viewBoxF();
    if (!(box.width() > 0 && box.height() > 0) || box.width() > kMaxImageSide || box.height() > kMaxImageSide)
        return nullptr;
    std::shared_ptr<SvgDrawing> drawing(new SvgDrawing);
    drawing->himetric_ = QSize(pixelsToHimetric(box.width(), 96.0), pixelsToHimetric(box.height(), 96.0));
    if (drawing->himetric_.isEmpty())
        return nullptr;
    drawing->renderer_ = std::move(renderer);
    return drawing;
}

void SvgDrawing::play(QPainter& painter, const QRectF& target) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer_->render(&painter, target);
    painter.restore();
}

}  // namespace fern
