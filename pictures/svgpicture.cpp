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
#include <cmath>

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

}  // namespace

SvgDrawing::~SvgDrawing() = default;

std::shared_ptr<const SvgDrawing> SvgDrawing::parse(const QByteArray& bytes)
{
    if (bytes.size() > kMaxSvgBytes || !startsLikeXml(bytes) || scan(bytes) != Scan::Safe)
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
