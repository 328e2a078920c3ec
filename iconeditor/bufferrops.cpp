// SPDX-License-Identifier: GPL-3.0-or-later
#include "bufferrops.h"

#include "editorrules.h"
#include "rasterops.h"

namespace fern::editor {

const std::array<SpecialOperation, 13>& specialOperations()
{
    // Static, so the returned reference stays valid for the whole run. Index order is the menu
    // order.
    static const std::array<SpecialOperation, 13> items = {{
        {"&1   DstInvert", rop::DstInvert},
        {"&2   MergeCopy", rop::MergeCopy},
        {"&3   MergePaint", rop::MergePaint},
        {"&4   NotSrcCopy", rop::NotSrcCopy},
        {"&5   NotSrcErace", rop::NotSrcErase},
        {"&6   PatCopy", rop::PatCopy},
        {"&7   PatInvert", rop::PatInvert},
        {"&8   PatPaint", rop::PatPaint},
        {"&9   SrcAnd", rop::SrcAnd},
        {"1&0   SrcCopy", rop::SrcCopy},
        {"11   &SrcErase", rop::SrcErase},
        {"12   Src&Invert", rop::SrcInvert},
        {"13   Src&Paint", rop::SrcPaint},
    }};
    return items;
}

bool ropUsesPattern(uint32_t code)
{
    // Bits 4 to 7 of the index byte are the results with the pattern bit set, bits 0 to 3
    // those with it clear.
    const uint32_t index = (code >> 16) & 0xFF;
    // An index whose two nibbles are equal, such as 0xCC, gives the same result for both pattern
    // values, so it does not use the pattern.
    return (index >> 4) != (index & 0x0F);
}

void combineWithBuffer(ImageModel& m, uint32_t code, QRgb pattern, FillStyle fillStyle)
{
    // Undo is taken before the check, so an operation that is skipped still records an undo step.
    m.takeundo();
    if (fillStyle == FillStyle::Solid || !ropUsesPattern(code)) {
        // The pattern goes in as the surface's fill colour with alpha removed. The buffer maps 1:1
        // over the whole kImageSize square.
        m.image.fillColor = pattern & 0xFFFFFF;
        StretchBlt(m.image, 0, 0, kImageSize, kImageSize, m.clip, 0, 0, kImageSize, kImageSize, code);
    }
    // The stored picture is refreshed from the image even when nothing was painted.
    m.picture = m.image.image().copy();
    m.redrawpic();
}

}  // namespace fern::editor
