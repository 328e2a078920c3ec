// SPDX-License-Identifier: GPL-3.0-or-later
#include "metafile.h"

#include "bytereader.h"
#include "codepages.h"
#include "dib.h"
#include "gdiconstants.h"
#include "gdiplayer.h"
#include "metarecords.h"
#include "rasterops.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <new>

namespace fern {

namespace {

// The first 32-bit word of a WMF that carries a placeable header; parse() then reads the box and
// units from it and starts the WMF header placeable::Size bytes in.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"

// The placeable header before a WMF's own: key, handle, bounding box (left, top, right,
// bottom as 16-bit words), units per inch, reserved, checksum.
namespace placeable {
// The box follows the 4-byte key and the 2-byte handle, so it starts at byte 6 as four signed
// 16-bit words.
constexpr uint64_t Box = 6;
// After the four box words: 6 + 4 * 2 = 14.
constexpr uint64_t UnitsPerInch = 14;
// Units (2 bytes), reserved (4) and checksum (2) after byte 14 end the header at 14 + 8 = 22.
constexpr uint64_t Size = 22;
}  // namespace placeable

// The WMF header: type, its size in words, version, file size, object count, largest record,
// members (unused).
namespace wmfheader {
// Offsets from the start of the WMF header: the type word is at 0, so the header's size follows at
// 2 and the version at 4.
constexpr uint64_t HeaderWords = 2;
constexpr uint64_t Version = 4;
// Type, header size and version (2 bytes each), then the 32-bit file size: 2 + 2 + 2 + 4 = 10.
constexpr uint64_t Objects = 10;
// The only header size parse() accepts, in 16-bit words; the records begin 18 bytes after the
// header's start.
constexpr uint16_t Words = 9;
}  // namespace wmfheader

// A WMF record's parameters follow its size (32-bit, in words) and its function.
constexpr uint64_t kWmfParams = 6;

// The EMF header record: type, size, bounds, frame (0.01 mm), signature, ..., the reference
// device in pixels and in millimetres.
namespace emfheader {
// Type (4), size (4) and the 16-byte bounds come first, so the frame starts at 24.
constexpr uint64_t Frame = 24;
// The four 32-bit frame values end at 24 + 16 = 40.
constexpr uint64_t Signature = 40;
// Each reference-device value is a pair of 32-bit words, so the millimetre pair starts 8 bytes
// after the pixel pair.
constexpr uint64_t DevicePixels = 72;
constexpr uint64_t DeviceMillimetres = 80;
}  // namespace emfheader

// EMR_BITBLT and EMR_STRETCHBLT: bounds, destination (x, y, cx, cy), raster operation, source
// origin, source transform and colour, usage, the bitmap; EMR_STRETCHBLT adds the source's
// extent.
namespace emfblt {
// Offsets from the record's start: type, size and the 16-byte bounds put the destination at 24.
constexpr uint64_t Dest = 24;
// Four 32-bit destination values end at 24 + 16 = 40.
constexpr uint64_t Rop = 40;
constexpr uint64_t Src = 44;
// Where the four bitmap words that emfDib() reads begin: header offset, header size, pixel offset,
// pixel size.
constexpr uint64_t Bitmap = 84;
// 84 + 16: the source extent comes after the four bitmap words, and only EMR_STRETCHBLT's record
// reaches it.
constexpr uint64_t SrcExtent = 100;
}  // namespace emfblt

// EMR_STRETCHDIBITS: bounds, destination origin, source rectangle (x, y, cx, cy), the bitmap,
// usage, raster operation, destination extent.
namespace emfstretchdib {
// Offsets from the record's start; the bounds end at 24.
constexpr uint64_t DestOrigin = 24;
// Source x and y are here, its cx and cy at 40 and 44.
constexpr uint64_t Src = 32;
// The four bitmap words run from 48 to 64; usage and the raster operation follow at 64 and 68.
constexpr uint64_t Bitmap = 48;
constexpr uint64_t DestExtent = 72;
}  // namespace emfstretchdib

// Reads a COLORREF: the low byte is red, the next green, the next blue, and the top byte is
// ignored. For 0x00FF8000 this gives red 0x00, green 0x80, blue 0xFF.
QRgb colorRef(ByteView v, uint64_t at)
{
    auto c = v.u32(at);
    // A record too short to hold the colour gives 0, which, unlike the opaque values qRgb() makes,
    // has zero alpha.
    if (!c)
        return 0;
    return qRgb(int(*c & 0xFF), int((*c >> 8) & 0xFF), int((*c >> 16) & 0xFF));
}

// Readers that give 0 wherever the bytes run out, so a short record draws with zeros instead of
// stopping the play.
int16_t s16(ByteView v, uint64_t at) { return v.i16(at).value_or(0); }
int32_t s32(ByteView v, uint64_t at) { return v.i32(at).value_or(0); }
uint32_t w32(ByteView v, uint64_t at) { return v.u32(at).value_or(0); }
// The 32 bits are reinterpreted as an IEEE float; NaN and infinity become 0 so a world transform
// built from them stays finite.
float f32(ByteView v, uint64_t at)
{
    uint32_t bits = w32(v, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return std::isfinite(f) ? f : 0.0f;
}

// Reads a logical font: wide is the EMF layout with 32-bit numbers and a UTF-16 face, otherwise
// the WMF layout with 16-bit numbers and an 8-bit face in code page 1252. The offsets skipped hold
// fields this player does not use.
GdiFont fontFrom(ByteView v, uint64_t at, bool wide)
{
    GdiFont f;
    if (wide) {
        f.height = s32(v, at);
        f.escapement = s32(v, at + 8);
        f.weight = s32(v, at + 16);
        f.italic = v.u8(at + 20).value_or(0);
        f.underline = v.u8(at + 21).value_or(0);
        f.strikeOut = v.u8(at + 22).value_or(0);
        f.charset = v.u8(at + 23).value_or(0);
        // The face ends at the first zero, after 32 characters, or where the record ends, since a
        // missing unit reads as 0.
        for (int i = 0; i < 32; ++i) {
            uint16_t ch = v.u16(at + 28 + uint64_t(i) * 2).value_or(0);
            if (!ch)
                break;
            f.face += QChar(ch);
        }
    } else {
        // Each 16-bit field sits at half the wide layout's offset: escapement 4 against 8, weight
        // 8 against 16.
        f.height = s16(v, at);
        f.escapement = s16(v, at + 4);
        f.weight = s16(v, at + 8);
        f.italic = v.u8(at + 10).value_or(0);
        f.underline = v.u8(at + 11).value_or(0);
        f.strikeOut = v.u8(at + 12).value_or(0);
        f.charset = v.u8(at + 13).value_or(0);
        QByteArray face;
        for (int i = 0; i < 32; ++i) {
            uint8_t ch = v.u8(at + 18 + uint64_t(i)).value_or(0);
            if (!ch)
                break;
            face += char(ch);
        }
        f.face = decodeCodePage(face, 1252);
    }
    return f;
}

// A bitmap stored in a record: where its DIB and pixels are and the size its header gives.
// Nothing is decoded here; the player decodes what it draws.
struct DibRef {
    // The bytes from the bitmap header to the end of the record.
    ByteView dib;
    // Offset of the pixel bits from the header's start; empty when the record gives no bits or
    // gives them before the header.
    std::optional<uint64_t> pixels;
    // Width and height as the header states them, known before any pixel is decoded.
    QSize size;

    // The returned function captures the view and the pixel offset by value and decodes only the
    // requested region at the requested output size; a failed decode gives an empty QImage.
    GdiPlayer::BitmapDecoder decoder() const
    {
        return [dib = dib, pixels = pixels](const QRect& region, QSize out) {
            return decodeDibPart(dib, pixels, region, out).value_or(QImage());
        };
    }
};

// A bitmap is refused when its header size is zero, its header lies outside the record, or it
// names pixel bits that lie outside the record. With offBmi 76, cbBmi 40 and offBits 116, pixels
// is 40.
std::optional<DibRef> dibFrom(ByteView record, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits, uint64_t cbBits)
{
    if (cbBmi == 0 || !record.has(offBmi, cbBmi) || (cbBits && !record.has(offBits, cbBits)))
        return std::nullopt;
    DibRef ref;
    ref.dib = record.from(offBmi);
    if (cbBits && offBits >= offBmi)
        ref.pixels = offBits - offBmi;
    // Only the header is read, which is enough to give the size; the record is refused if it
    // cannot be read.
    auto header = peekDibHeader(ref.dib, false);
    if (!header)
        return std::nullopt;
    ref.size = QSize(header->width, header->height);
    return ref;
}

// A bitmap that could not be found draws nothing and the play goes on with the next record.
void drawDib(GdiPlayer& gdi, const std::optional<DibRef>& ref, const QRectF& dst, const QRectF& src)
{
    if (ref)
        gdi.bitmap(ref->size, dst, src, ref->decoder());
}

// A bitmap an EMF record places by four words: its header's offset and size, its pixels'
// offset and size.
std::optional<DibRef> emfDib(ByteView record, uint64_t at)
{
    // The four words are 32-bit and follow one another, starting at at.
    return dibFrom(record, w32(record, at), w32(record, at + 4), w32(record, at + 8), w32(record, at + 12));
}

GdiPlayer::ArcKind arcKind(bool arc, bool chord)
{
    // Arc is tested first, so a call with both flags set gives an arc; with neither set it gives a
    // pie.
    return arc ? GdiPlayer::ArcKind::Arc : chord ? GdiPlayer::ArcKind::Chord : GdiPlayer::ArcKind::Pie;
}

GdiBrush patternBrush(GdiPlayer& gdi, const std::optional<DibRef>& ref)
{
    // The brush is a DIB pattern even when the bitmap could not be found; its pattern is then left
    // empty.
    GdiBrush b{BrushStyle::DibPattern, 0, HatchStyle::Horizontal, {}};
    if (ref)
        b.pattern = gdi.patternImage(ref->size, ref->decoder());
    return b;
}

// ---- WMF --------------------------------------------------------------------------------

QString unknownRecord(uint32_t type)
{
    // Upper-case hex padded to at least four digits: type 0x2A gives "unknown record 0x002A";
    // longer values are not cut.
    return QStringLiteral("unknown record 0x") + QString::number(type, 16).toUpper().rightJustified(4, u'0');
}

// WMF records that draw nothing here: palettes, modes the player does not need, the viewport
// (which the playing sets to the target) and escapes, which are never acted on.
bool wmfDrawsNothing(WmfRecord fn)
{
    // Listed so that the report names only the records that would have drawn something.
    switch (fn) {
    case WmfRecord::RealizePalette:
    case WmfRecord::SetPalEntries:
    case WmfRecord::SetMapMode:
    case WmfRecord::SetRelAbs:
    case WmfRecord::SetStretchBltMode:
    case WmfRecord::SetTextCharExtra:
    case WmfRecord::ResizePalette:
    case WmfRecord::SetTextJustification:
    case WmfRecord::SetViewportOrg:
    case WmfRecord::SetViewportExt:
    case WmfRecord::OffsetViewportOrg:
    case WmfRecord::SetMapperFlags:
    case WmfRecord::SelectPalette:
    case WmfRecord::ScaleViewportExt:
    case WmfRecord::AnimatePalette:
    case WmfRecord::Escape:
        return true;
    default: return false;
    }
}

// Plays WMF records from start onward into painter. The anisotropic mapping set first maps the
// frame onto target; records that set the window change it from there.
void playWmf(const QByteArray& bytes, uint64_t start, int objectCount, const QRectF& frame, QPainter& painter,
             const QRectF& target, PlayBudget* budget, PlayReport* report)
{
    ByteView file(bytes.constData(), size_t(bytes.size()));
    GdiPlayer gdi(painter, QTransform(), budget);
    // Sized from the header's object count, since WMF records fill object slots in order rather
    // than at stated indexes.
    gdi.setObjectCapacity(objectCount);
    gdi.setMapMode(MapMode::Anisotropic);
    gdi.setViewportOrg(target.left(), target.top());
    gdi.setViewportExt(target.width(), target.height());
    gdi.setWindowOrg(frame.left(), frame.top());
    gdi.setWindowExt(frame.width(), frame.height());

    uint64_t at = start;
    // Six bytes are needed for the record's 32-bit size and its function word.
    while (file.has(at, 6)) {
        uint64_t words = file.le32(size_t(at));
        const auto fn = WmfRecord(file.le16(size_t(at) + 4));
        // A record under 3 words cannot hold its own size and function, and one that runs past the
        // file cannot be read; either ends the play with what has been drawn kept.
        if (words < 3 || !file.has(at, words * 2))
            break;
        ByteView r = file.sub(at, words * 2);
        // The position moves on before the record is decoded, so a case that gives up with break
        // still goes to the next record.
        at += words * 2;
        const uint64_t p = kWmfParams;
        // Point arrays store x before y; the single points in other records store y first, so
        // those cases read their words in reverse.
        auto pt = [&](uint64_t off) { return QPointF(s16(r, p + off), s16(r, p + off + 2)); };
        // Stops at the record's end, so a count larger than the record holds gives fewer points
        // rather than reading past it.
        auto points = [&](uint64_t off, uint64_t n) {
            QPolygonF poly;
            for (uint64_t i = 0; i < n && r.has(p + off + i * 4, 4); ++i)
                poly << pt(off + i * 4);
            return poly;
        };
        // Takes an offset already counting p, unlike rectLTRB; the result is QRectF(x, y, width,
        // height).
        auto rectYX = [&](uint64_t off) {  // stored height, width, y, x
            return QRectF(s16(r, off + 6), s16(r, off + 4), s16(r, off + 2), s16(r, off));
        };
        auto blit = [&](const QRectF& dst, const QRectF& src, uint64_t dibAt) {
            // The bitmap runs from dibAt to the end of the record; the min() keeps the size at 0
            // rather than wrapping when dibAt lies past the end.
            drawDib(gdi, dibFrom(r, dibAt, r.size() - std::min<uint64_t>(r.size(), dibAt), 0, 0), dst, src);
        };
        // The rectangle is built from its two corners, so a flipped one keeps its sign.
        auto rectLTRB = [&](uint64_t off) {  // stored bottom, right, top, left
            return QRectF(QPointF(s16(r, p + off + 6), s16(r, p + off + 4)),
                          QPointF(s16(r, p + off + 2), s16(r, p + off)));
        };
        switch (fn) {
        case WmfRecord::Eof: return;
        // The record stores y then x, so the words are passed in reverse.
        case WmfRecord::SetWindowOrg: gdi.setWindowOrg(s16(r, p + 2), s16(r, p)); break;
        case WmfRecord::SetWindowExt: gdi.setWindowExt(s16(r, p + 2), s16(r, p)); break;
        case WmfRecord::OffsetWindowOrg: gdi.offsetWindowOrg(s16(r, p + 2), s16(r, p)); break;
        case WmfRecord::ScaleWindowExt:
            // The four words are stored in the reverse of the order the player takes them.
            gdi.scaleWindowExt(s16(r, p + 6), s16(r, p + 4), s16(r, p + 2), s16(r, p));
            break;
        case WmfRecord::SetBkMode: gdi.setBkMode(BkMode(s16(r, p))); break;
        case WmfRecord::SetPolyFillMode: gdi.setPolyFillMode(PolyFillMode(s16(r, p))); break;
        case WmfRecord::SetRop2: gdi.setRop2(Rop2(s16(r, p))); break;
        case WmfRecord::SetTextAlign: gdi.setTextAlign(r.u16(p).value_or(0)); break;
        case WmfRecord::SetTextColor: gdi.setTextColor(colorRef(r, p)); break;
        case WmfRecord::SetBkColor: gdi.setBkColor(colorRef(r, p)); break;
        case WmfRecord::SaveDc: gdi.save(); break;
        // Read signed, since the saved state may be named by a negative, relative number.
        case WmfRecord::RestoreDc: gdi.restore(s16(r, p)); break;
        case WmfRecord::IntersectClipRect: gdi.intersectClip(rectLTRB(0)); break;
        case WmfRecord::ExcludeClipRect: gdi.excludeClip(rectLTRB(0)); break;
        case WmfRecord::CreatePenIndirect:
            // Style word, then the width as the x of a point whose y word is skipped, then the
            // colour at p + 6.
            gdi.addObject(GdiPen{PenStyle(r.u16(p).value_or(0)), double(s16(r, p + 2)), colorRef(r, p + 6)});
            break;
        case WmfRecord::CreateBrushIndirect:
            gdi.addObject(GdiBrush{BrushStyle(r.u16(p).value_or(0)), colorRef(r, p + 2),
                                   HatchStyle(r.u16(p + 6).value_or(0)), {}});
            break;
        case WmfRecord::CreateFontIndirect: gdi.addObject(fontFrom(r, p, false)); break;
        case WmfRecord::DibCreatePatternBrush:
            // The first 4 parameter bytes are skipped; the DIB fills the rest of the record.
            gdi.addObject(patternBrush(gdi, dibFrom(r, p + 4, r.size() > p + 4 ? r.size() - p - 4 : 0, 0, 0)));
            break;
        case WmfRecord::CreatePalette:  // slots only
        case WmfRecord::CreatePatternBrush:
        // These take a slot that nothing draws with, so that later records' object indexes still
        // point at the right objects.
        case WmfRecord::CreateRegion: gdi.addObject(std::monostate{}); break;
        // A record too short to hold the index passes 0xFFFF.
        case WmfRecord::SelectObject: gdi.selectObject(r.u16(p).value_or(0xFFFF)); break;
        case WmfRecord::DeleteObject: gdi.deleteObject(r.u16(p).value_or(0xFFFF)); break;
        case WmfRecord::MoveTo: gdi.moveTo(QPointF(s16(r, p + 2), s16(r, p))); break;
        case WmfRecord::LineTo: gdi.lineTo(QPointF(s16(r, p + 2), s16(r, p))); break;
        // A count word, then the points from p + 2.
        case WmfRecord::Polygon: gdi.polygon(points(2, r.u16(p).value_or(0))); break;
        case WmfRecord::Polyline: gdi.polyline(points(2, r.u16(p).value_or(0))); break;
        case WmfRecord::PolyPolygon: {
            uint16_t n = r.u16(p).value_or(0);
            std::vector<QPolygonF> polys;
            // The counts come first, so the points start after them. With n = 2 and counts 3 and
            // 4, the first polygon is at offset 6 and the second at 6 + 3 * 4 = 18.
            uint64_t off = 2 + uint64_t(n) * 2;
            for (uint16_t i = 0; i < n && r.has(p + 2 + uint64_t(i) * 2, 2); ++i) {
                uint16_t count = r.le16(size_t(p + 2 + uint64_t(i) * 2));
                polys.push_back(points(off, count));
                off += uint64_t(count) * 4;
            }
            gdi.polyPolygon(polys);
            break;
        }
        case WmfRecord::Rectangle: gdi.rectangle(rectLTRB(0)); break;
        case WmfRecord::Ellipse: gdi.ellipse(rectLTRB(0)); break;
        case WmfRecord::RoundRect: gdi.roundRect(rectLTRB(4), s16(r, p + 2), s16(r, p)); break;
        case WmfRecord::Arc:
        case WmfRecord::Chord:
        case WmfRecord::Pie: {
            // Stored as end y, end x, start y, start x, then the bounding rectangle at p + 8.
            QPointF end(s16(r, p + 2), s16(r, p)), begin(s16(r, p + 6), s16(r, p + 4));
            gdi.arc(rectLTRB(8), begin, end, arcKind(fn == WmfRecord::Arc, fn == WmfRecord::Chord));
            break;
        }
        // The colour comes first (4 bytes), then y and x.
        case WmfRecord::SetPixel: gdi.setPixel(QPointF(s16(r, p + 6), s16(r, p + 4)), colorRef(r, p)); break;
        case WmfRecord::TextOut: {
            uint16_t n = r.u16(p).value_or(0);
            // The string is padded to an even length, so five bytes take six and the y and x
            // follow at p + 8 and p + 10.
            uint64_t padded = (uint64_t(n) + 1) & ~uint64_t(1);
            ByteView s = r.sub(p + 2, n);
            // A string shorter than its count draws nothing.
            if (s.size() != n)
                break;
            QPointF at2(s16(r, p + 2 + padded + 2), s16(r, p + 2 + padded));
            gdi.text(at2, decodeCodePage(QByteArrayView(reinterpret_cast<const char*>(s.data()), qsizetype(n)), gdi.textCodePage()),
                     {}, nullptr, false, false);
            break;
        }
        case WmfRecord::ExtTextOut: {
            QPointF origin(s16(r, p + 2), s16(r, p));
            uint16_t n = r.u16(p + 4).value_or(0), options = r.u16(p + 6).value_or(0);
            uint64_t off = p + 8;
            QRectF rect;
            // The clipping or opaque rectangle is stored only when one of these options is set;
            // otherwise the string follows the options directly.
            const bool hasRect = options & (exttextout::Opaque | exttextout::Clipped);
            if (hasRect) {
                rect = QRectF(QPointF(s16(r, off), s16(r, off + 2)), QPointF(s16(r, off + 4), s16(r, off + 6)));
                off += 8;
            }
            ByteView s = r.sub(off, n);
            if (s.size() != n)
                break;
            off += (uint64_t(n) + 1) & ~uint64_t(1);
            std::vector<double> dx;
            for (uint16_t i = 0; i < n && r.has(off + uint64_t(i) * 2, 2); ++i)
                dx.push_back(s16(r, off + uint64_t(i) * 2));
            // Spacing is used only when every character has its value; a partial list is dropped.
            if (dx.size() != n)
                dx.clear();
            gdi.text(origin, decodeCodePage(QByteArrayView(reinterpret_cast<const char*>(s.data()), qsizetype(n)), gdi.textCodePage()),
                     dx, hasRect ? &rect : nullptr, options & exttextout::Opaque, options & exttextout::Clipped);
            break;
        }
        // The blits store rectangles as (height, width, y, x) word groups, then a DIB.
        case WmfRecord::StretchDib:  // rop, usage, source, destination
            // The parameters: 4-byte rop, 2-byte usage, the source at p + 6, the destination at p
            // + 14, the DIB at p + 22.
            blit(rectYX(p + 14), rectYX(p + 6), p + 22);
            break;
        case WmfRecord::DibStretchBlt:  // rop, source, destination
            // 4-byte rop, the source at p + 4, the destination at p + 12, the DIB at p + 20.
            blit(rectYX(p + 12), rectYX(p + 4), p + 20);
            break;
        case WmfRecord::DibBitBlt: {  // rop, source origin, destination
            QRectF dst = rectYX(p + 8);
            // The source origin is stored y then x at p + 4; the source takes the destination's
            // size.
            blit(dst, QRectF(s16(r, p + 6), s16(r, p + 4), dst.width(), dst.height()), p + 16);
            break;
        }
        default:  // ESCAPE and the rest: never acted on
            // The report counts each kind of record that would have drawn but was not played.
            if (report && !wmfDrawsNothing(fn))
                report->add(unknownRecord(uint32_t(fn)));
            break;
        }
    }
}

// Scans the records for the first window origin and first window extent, stopping once both are
// found, at the end record or at a record that cannot be read. A zero extent gives no window; a
// missing origin is taken as (0, 0). Negative extents are kept.
std::optional<QRectF> wmfWindow(ByteView file, uint64_t start)
{
    std::optional<QPointF> org, ext;
    uint64_t at = start;
    while (file.has(at, 6)) {
        uint64_t words = file.le32(size_t(at));
        const auto fn = WmfRecord(file.le16(size_t(at) + 4));
        if (words < 3 || !file.has(at, words * 2) || fn == WmfRecord::Eof)
            break;
        if (fn == WmfRecord::SetWindowOrg && !org)
            org = QPointF(s16(file, at + kWmfParams + 2), s16(file, at + kWmfParams));
        if (fn == WmfRecord::SetWindowExt && !ext)
            ext = QPointF(s16(file, at + kWmfParams + 2), s16(file, at + kWmfParams));
        if (ext && org)
            break;
        at += words * 2;
    }
    if (!ext || ext->x() == 0 || ext->y() == 0)
        return std::nullopt;
    QPointF o = org.value_or(QPointF(0, 0));
    return QRectF(o.x(), o.y(), ext->x(), ext->y());
}

// ---- EMF --------------------------------------------------------------------------------

// EMF records that draw nothing here: the header, palettes, colour management, modes the
// player does not need.
bool emfDrawsNothing(EmfRecord type)
{
    switch (type) {
    case EmfRecord::Header:
    case EmfRecord::SetBrushOrgEx:
    case EmfRecord::SetMapperFlags:
    case EmfRecord::SetStretchBltMode:
    case EmfRecord::SetColorAdjustment:
    case EmfRecord::SetMetaRgn:
    case EmfRecord::SelectPalette:
    case EmfRecord::CreatePalette:
    case EmfRecord::SetPaletteEntries:
    case EmfRecord::ResizePalette:
    case EmfRecord::RealizePalette:
    case EmfRecord::SetArcDirection:
    case EmfRecord::SetMiterLimit:
    case EmfRecord::SetIcmMode:
    case EmfRecord::SetLayout:
        return true;
    default: return false;
    }
}

// Plays EMF records into painter. Unlike in playWmf, record offsets count from the record's own
// start, its 8-byte type and size included.
void playEmf(const QByteArray& bytes, const QRectF& frame, QPainter& painter, const QRectF& target,
             PlayBudget* budget, PlayReport* report)
{
    ByteView file(bytes.constData(), size_t(bytes.size()));
    // Moves the frame's corner to the origin, scales, then moves to the target. With frame (0, 0,
    // 200, 100) and target (10, 10, 400, 200), the point (100, 50) goes to (200, 100), then to
    // (210, 110).
    QTransform toTarget = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                          QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
                          QTransform::fromTranslate(target.left(), target.top());
    GdiPlayer gdi(painter, toTarget, budget);

    uint64_t at = 0;
    while (file.has(at, 8)) {
        const auto type = EmfRecord(file.le32(size_t(at)));
        uint64_t size = file.le32(size_t(at) + 4);
        // A size under 8 cannot hold the type and size; a record past the file's end cannot be
        // read. Either ends the play with what was drawn kept.
        if (size < 8 || !file.has(at, size))
            break;
        ByteView r = file.sub(at, size);
        at += size;
        auto pl = [&](uint64_t off) { return QPointF(s32(r, off), s32(r, off + 4)); };
        auto rectl = [&](uint64_t off) { return QRectF(pl(off), pl(off + 8)); };
        // small picks 16-bit pairs (4 bytes a point) over 32-bit ones (8 bytes).
        auto points = [&](uint64_t off, uint64_t n, bool small) {
            QPolygonF poly;
            uint64_t step = small ? 4 : 8;
            for (uint64_t i = 0; i < n && r.has(off + i * step, step); ++i)
                poly << (small ? QPointF(s16(r, off + i * step), s16(r, off + i * step + 2)) : pl(off + i * step));
            return poly;
        };
        // The layout after the bounds: the polygon count at 24, the total point count at 28 (not
        // read), the counts from 32, then the points. A polygon whose points do not fit in the
        // record ends the list.
        auto polys = [&](bool small) {
            uint32_t n = w32(r, 24);
            std::vector<QPolygonF> out;
            uint64_t countsAt = 32, off = 32 + uint64_t(n) * 4;
            // Without every count there is nothing to read.
            if (!r.has(countsAt, uint64_t(n) * 4))
                return out;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t c = w32(r, countsAt + uint64_t(i) * 4);
                if (!r.has(off, uint64_t(c) * (small ? 4 : 8)))
                    break;
                out.push_back(points(off, c, small));
                off += uint64_t(c) * (small ? 4 : 8);
            }
            return out;
        };
        auto xform = [&](uint64_t off) {
            // The six floats go into QTransform in the order m11, m12, m21, m22, dx, dy.
            return QTransform(f32(r, off), f32(r, off + 4), f32(r, off + 8), f32(r, off + 12), f32(r, off + 16),
                              f32(r, off + 20));
        };
        switch (type) {
        case EmfRecord::Eof: return;
        case EmfRecord::SetWindowExtEx: gdi.setWindowExt(s32(r, 8), s32(r, 12)); break;
        case EmfRecord::SetWindowOrgEx: gdi.setWindowOrg(s32(r, 8), s32(r, 12)); break;
        case EmfRecord::SetViewportExtEx: gdi.setViewportExt(s32(r, 8), s32(r, 12)); break;
        case EmfRecord::SetViewportOrgEx: gdi.setViewportOrg(s32(r, 8), s32(r, 12)); break;
        case EmfRecord::ScaleViewportExtEx: gdi.scaleViewportExt(s32(r, 8), s32(r, 12), s32(r, 16), s32(r, 20)); break;
        case EmfRecord::ScaleWindowExtEx: gdi.scaleWindowExt(s32(r, 8), s32(r, 12), s32(r, 16), s32(r, 20)); break;
        case EmfRecord::SetMapMode: gdi.setMapMode(MapMode(s32(r, 8))); break;
        case EmfRecord::SetBkMode: gdi.setBkMode(BkMode(s32(r, 8))); break;
        case EmfRecord::SetPolyFillMode: gdi.setPolyFillMode(PolyFillMode(s32(r, 8))); break;
        case EmfRecord::SetRop2: gdi.setRop2(Rop2(s32(r, 8))); break;
        case EmfRecord::SetTextAlign: gdi.setTextAlign(s32(r, 8)); break;
        case EmfRecord::SetTextColor: gdi.setTextColor(colorRef(r, 8)); break;
        case EmfRecord::SetBkColor: gdi.setBkColor(colorRef(r, 8)); break;
        case EmfRecord::MoveToEx: gdi.moveTo(pl(8)); break;
        case EmfRecord::LineTo: gdi.lineTo(pl(8)); break;
        case EmfRecord::SaveDc: gdi.save(); break;
        case EmfRecord::RestoreDc: gdi.restore(s32(r, 8)); break;
        case EmfRecord::SetWorldTransform: gdi.setWorldTransform(xform(8)); break;
        case EmfRecord::ModifyWorldTransform:
            gdi.modifyWorldTransform(xform(8), WorldTransformMode(s32(r, 32)));
            break;
        case EmfRecord::SelectObject: {
            uint32_t h = w32(r, 8);
            // A handle with the stock flag set names a stock object; the flag is cleared to give
            // its number.
            if (h & kStockObjectFlag)
                gdi.selectStockObject(StockObject(h & ~kStockObjectFlag));
            else
                gdi.selectObject(h);
            break;
        }
        case EmfRecord::DeleteObject: gdi.deleteObject(w32(r, 8)); break;
        case EmfRecord::CreatePen:
            // EMF objects go into the slot the record names. The width is the x of a point whose y
            // is skipped, and the colour follows at 24.
            gdi.setObject(w32(r, 8), GdiPen{PenStyle(w32(r, 12)), double(s32(r, 16)), colorRef(r, 24)});
            break;
        case EmfRecord::ExtCreatePen:
            // The bitmap words at 12 to 24 are skipped; the style is masked to its line style
            // before use.
            gdi.setObject(w32(r, 8), GdiPen{PenStyle(w32(r, 28) & kPenStyleMask), double(w32(r, 32)), colorRef(r, 40)});
            break;
        case EmfRecord::CreateBrushIndirect:
            gdi.setObject(w32(r, 8), GdiBrush{BrushStyle(w32(r, 12)), colorRef(r, 16), HatchStyle(w32(r, 20)), {}});
            break;
        case EmfRecord::CreateDibPatternBrushPt:
            // The brush slot is at 8, the usage at 12, and the four bitmap words from 16.
            gdi.setObject(w32(r, 8), patternBrush(gdi, emfDib(r, 16)));
            break;
        case EmfRecord::ExtCreateFontIndirectW: gdi.setObject(w32(r, 8), fontFrom(r, 12, true)); break;
        case EmfRecord::Ellipse: gdi.ellipse(rectl(8)); break;
        case EmfRecord::Rectangle: gdi.rectangle(rectl(8)); break;
        case EmfRecord::RoundRect: gdi.roundRect(rectl(8), s32(r, 24), s32(r, 28)); break;
        case EmfRecord::Arc:
        case EmfRecord::Chord:
        case EmfRecord::Pie:
            gdi.arc(rectl(8), pl(24), pl(32), arcKind(type == EmfRecord::Arc, type == EmfRecord::Chord));
            break;
        // Bounds up to 24, the point count at 24, the points from 28.
        case EmfRecord::PolyBezier: gdi.polyBezier(points(28, w32(r, 24), false), false); break;
        case EmfRecord::Polygon: gdi.polygon(points(28, w32(r, 24), false)); break;
        case EmfRecord::Polyline: gdi.polyline(points(28, w32(r, 24), false)); break;
        case EmfRecord::PolyBezierTo: gdi.polyBezier(points(28, w32(r, 24), false), true); break;
        case EmfRecord::PolylineTo: gdi.polylineTo(points(28, w32(r, 24), false)); break;
        case EmfRecord::PolyBezier16: gdi.polyBezier(points(28, w32(r, 24), true), false); break;
        case EmfRecord::Polygon16: gdi.polygon(points(28, w32(r, 24), true)); break;
        case EmfRecord::Polyline16: gdi.polyline(points(28, w32(r, 24), true)); break;
        case EmfRecord::PolyBezierTo16: gdi.polyBezier(points(28, w32(r, 24), true), true); break;
        case EmfRecord::PolylineTo16: gdi.polylineTo(points(28, w32(r, 24), true)); break;
        case EmfRecord::PolyPolyline:
        case EmfRecord::PolyPolyline16:
            for (const QPolygonF& poly : polys(type == EmfRecord::PolyPolyline16))
                gdi.polyline(poly);
            break;
        case EmfRecord::PolyPolygon:
        case EmfRecord::PolyPolygon16: gdi.polyPolygon(polys(type == EmfRecord::PolyPolygon16)); break;
        case EmfRecord::SetPixelV: gdi.setPixel(pl(8), colorRef(r, 16)); break;
        case EmfRecord::BeginPath: gdi.beginPath(); break;
        case EmfRecord::EndPath: gdi.endPath(); break;
        case EmfRecord::CloseFigure: gdi.closeFigure(); break;
        case EmfRecord::FillPath: gdi.fillPath(); break;
        case EmfRecord::StrokeAndFillPath: gdi.strokeAndFillPath(); break;
        case EmfRecord::StrokePath: gdi.strokePath(); break;
        case EmfRecord::SelectClipPath: gdi.selectClipPath(); break;
        case EmfRecord::IntersectClipRect: gdi.intersectClip(rectl(8)); break;
        case EmfRecord::ExcludeClipRect: gdi.excludeClip(rectl(8)); break;
        case EmfRecord::ExtSelectClipRgn:
            // No region data and RGN_COPY: the clip is removed.
            if (w32(r, 8) == 0 && RegionMode(w32(r, 12)) == RegionMode::Copy)
                gdi.resetClip();
            break;
        case EmfRecord::ExtTextOutA:
        case EmfRecord::ExtTextOutW: {
            // The text block starts after the bounds and the graphics mode and scales at 24 to 36.
            // Within it: reference point, count at +8, string offset at +12, options at +16,
            // rectangle at +20, spacing offset at +36.
            const uint64_t t = 36;  // EMRTEXT
            QPointF ref = pl(t);
            // The count is held to 1,048,576 so the byte counts below stay bounded.
            uint32_t n = std::min<uint32_t>(w32(r, t + 8), 1u << 20);
            uint32_t offString = w32(r, t + 12), options = w32(r, t + 16);
            QRectF rect = rectl(t + 20);
            uint32_t offDx = w32(r, t + 36);
            QString str;
            if (type == EmfRecord::ExtTextOutW) {
                // Text that does not fit in the record draws nothing.
                if (!r.has(offString, uint64_t(n) * 2))
                    break;
                for (uint32_t i = 0; i < n; ++i)
                    str += QChar(r.le16(size_t(offString + uint64_t(i) * 2)));
            } else {
                if (!r.has(offString, n))
                    break;
                str = decodeCodePage(QByteArrayView(reinterpret_cast<const char*>(r.data()) + offString, qsizetype(n)),
                                     gdi.textCodePage());
            }
            std::vector<double> dx;
            // Spacing is used only when present and complete; otherwise the text is drawn without
            // it.
            if (offDx && r.has(offDx, uint64_t(n) * 4))
                for (uint32_t i = 0; i < n; ++i)
                    dx.push_back(s32(r, offDx + uint64_t(i) * 4));
            const bool hasRect = options & (exttextout::Opaque | exttextout::Clipped);
            gdi.text(ref, str, dx, hasRect ? &rect : nullptr, options & exttextout::Opaque, options & exttextout::Clipped);
            break;
        }
        case EmfRecord::StretchDibits: {
            using namespace emfstretchdib;
            // The destination's origin and extent are stored apart, with the bitmap words between
            // them.
            const QRectF dst(pl(DestOrigin), QSizeF(s32(r, DestExtent), s32(r, DestExtent + 4)));
            const QRectF src(pl(Src), QSizeF(s32(r, Src + 8), s32(r, Src + 12)));
            drawDib(gdi, emfDib(r, Bitmap), dst, src);
            break;
        }
        case EmfRecord::BitBlt:
        case EmfRecord::StretchBlt: {
            using namespace emfblt;
            const QRectF dst(pl(Dest), QSizeF(s32(r, Dest + 8), s32(r, Dest + 12)));
            // A header size of zero means the record carries no bitmap.
            if (w32(r, Bitmap + 4) == 0) {  // no bitmap
                // Only PATCOPY draws without a bitmap; other raster operations draw nothing.
                if (w32(r, Rop) == rop::PatCopy)
                    gdi.rectangle(dst);  // PATCOPY with the brush; the pen is the caller's
                break;
            }
            // BitBlt copies a source of the destination's size; only StretchBlt stores its own
            // extent.
            const QRectF src(pl(Src), type == EmfRecord::StretchBlt ? QSizeF(s32(r, SrcExtent), s32(r, SrcExtent + 4))
                                                                    : dst.size());
            drawDib(gdi, emfDib(r, Bitmap), dst, src);
            break;
        }
        case EmfRecord::GdiComment:  // EMF+ records within are not played; the EMF records beside them are
            if (report && r.startsWith("EMF+", 4, 12))
                report->add(QStringLiteral("EMF+ comments ignored"));
            break;
        default:
            if (report && !emfDrawsNothing(type))
                report->add(unknownRecord(uint32_t(type)));
            break;
        }
    }
}

}  // namespace

// Takes EMF when the first word is the header type and the signature matches; otherwise a WMF with
// or without the placeable header. Any other input gives no metafile.
std::optional<Metafile> Metafile::parse(const QByteArray& input)
{
    ByteView v(input.constData(), size_t(input.size()));
    Metafile m;
    // EMF: a header record of type 1 with the " EMF" signature.
    if (v.u32(0) == uint32_t(EmfRecord::Header) && v.u32(emfheader::Signature) == kEmfSignature) {
        using namespace emfheader;
        // The frame's width and height are the differences of the stored corners: a frame from (0,
        // 0) to (2100, 2970) gives 2100 by 2970.
        QRect frame(QPoint(s32(v, Frame), s32(v, Frame + 4)), QPoint(s32(v, Frame + 8), s32(v, Frame + 12)));
        int64_t devX = s32(v, DevicePixels), devY = s32(v, DevicePixels + 4);
        int64_t mmX = s32(v, DeviceMillimetres), mmY = s32(v, DeviceMillimetres + 4);
        // Computed in 64 bits, so the difference of two extreme 32-bit values does not overflow.
        int64_t w = int64_t(frame.right()) - frame.left(), h = int64_t(frame.bottom()) - frame.top();
        // Empty and inverted frames, frames over 10,000,000 units, and device sizes that are not
        // positive are refused; the last also keeps the scales below from dividing by zero.
        if (w <= 0 || h <= 0 || w > 10000000 || h > 10000000 || devX <= 0 || devY <= 0 || mmX <= 0 || mmY <= 0)
            return std::nullopt;
        m.format_ = Format::Emf;
        m.himetric_ = QSize(int(w), int(h));
        // The frame (0.01 mm) in the reference device's pixels, where the records draw.
        double sx = double(devX) / (double(mmX) * 100.0), sy = double(devY) / (double(mmY) * 100.0);
        // Example: 1920 pixels over 320 mm gives sx = 1920 / 32000 = 0.06, so a frame 2100 wide is
        // 126 pixels.
        m.frame_ = QRectF(frame.left() * sx, frame.top() * sy, w * sx, h * sy);
        // A deep copy, so the metafile does not depend on the caller keeping input alive.
        m.bytes_ = QByteArray(input.constData(), input.size());
        return m;
    }
    uint64_t at = 0;
    // The placeable box gives the frame and the physical size; the WMF header follows it.
    if (v.u32(0) == kPlaceableKey) {
        using namespace placeable;
        int16_t left = s16(v, Box), top = s16(v, Box + 2), right = s16(v, Box + 4), bottom = s16(v, Box + 6);
        int inch = v.u16(UnitsPerInch).value_or(0);
        // With no units per inch given, 1440 is taken, which also keeps the division below from
        // being by zero.
        if (inch == 0)
            inch = 1440;
        // A box with no width or no height is refused; a box stored in reverse order is kept.
        if (right == left || bottom == top)
            return std::nullopt;
        m.placeableBox_ = QRect(QPoint(left, top), QPoint(right, bottom));
        // 2540 hundredths of a millimetre make an inch. With 1440 units per inch and a box 2880
        // wide, the width is 2 * 2540 = 5080.
        m.himetric_ = QSize(int(std::lround(std::abs(right - left) * 2540.0 / inch)),
                            int(std::lround(std::abs(bottom - top) * 2540.0 / inch)));
        // The frame keeps the box's direction, so its width or height may be negative.
        m.frame_ = QRectF(left, top, right - left, bottom - top);
        at = placeable::Size;
    }
    const auto type = v.u16(at), headerWords = v.u16(at + wmfheader::HeaderWords), version = v.u16(at + wmfheader::Version);
    // Only memory and disk WMFs of the two known versions, with a 9-word header, are taken.
    if (!type || (WmfType(*type) != WmfType::Memory && WmfType(*type) != WmfType::Disk) || headerWords != wmfheader::Words ||
        !version || (WmfVersion(*version) != WmfVersion::Win3 && WmfVersion(*version) != WmfVersion::Win2))
        return std::nullopt;
    // The records start 9 * 2 = 18 bytes after the WMF header begins.
    m.recordsAt_ = at + wmfheader::Words * 2;
    m.objectCount_ = v.u16(at + wmfheader::Objects).value_or(0);
    // Without a placeable box, the frame comes from the window the records set, counting its units
    // as 1/96 inch.
    if (!m.placeableBox_) {
        auto window = wmfWindow(v, m.recordsAt_);
        if (!window)
            return std::nullopt;
        m.frame_ = *window;
        m.himetric_ = QSize(int(std::lround(std::abs(window->width()) * 2540.0 / 96.0)),
                            int(std::lround(std::abs(window->height()) * 2540.0 / 96.0)));
    }
    // A very thin drawing may round to no height at all; it is still a picture.
    if (m.himetric_.width() <= 0 && m.himetric_.height() <= 0)
        return std::nullopt;
    m.format_ = Format::Wmf;
    m.bytes_ = QByteArray(input.constData(), input.size());
    return m;
}

void PlayReport::add(const QString& kind)
{
    // A linear search: each kind keeps one entry with its count, in the order kinds were first
    // seen.
    for (auto& [k, n] : skipped)
        if (k == kind) {
            ++n;
            return;
        }
    skipped.emplace_back(kind, 1);
}

void Metafile::play(QPainter& painter, const QRectF& target, PlayBudget* budget, PlayReport* report) const
{
    // Only std::bad_alloc is caught here; any other exception leaves play().
    try {
        if (format_ == Format::Emf)
            playEmf(bytes_, frame_, painter, target, budget, report);
        else
            playWmf(bytes_, recordsAt_, objectCount_, frame_, painter, target, budget, report);
    } catch (const std::bad_alloc&) {
        // Out of memory part-way: what was drawn stays, the rest of the records are skipped.
    }
}

}  // namespace fern
