// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenmetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <optional>

namespace fern {

namespace {
std::optional<ScreenMetrics>& overrideSlot()
{
    static std::optional<ScreenMetrics> slot;
    return slot;
}
}  // namespace

ScreenMetrics screenMetrics()
{
    // Metrics set by setScreenMetrics win over the real screen until clearScreenMetrics.
    if (overrideSlot())
        return *overrideSlot();
    ScreenMetrics m;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m.widthPx = screen->geometry().width();
        m.heightPx = screen->geometry().height();
        double dpi = screen->logicalDotsPerInchX();
        // A DPI outside 24 to 1200 is ignored and 96 kept, so twipsPerPixel stays finite (15).
        // Without a primary screen, every default stands.
        if (dpi >= 24.0 && dpi <= 1200.0)
            m.pixelsPerInch = dpi;
    }
    return m;
}

void setScreenMetrics(const ScreenMetrics& metrics) { overrideSlot() = metrics; }
void clearScreenMetrics() { overrideSlot().reset(); }

}  // namespace fern
