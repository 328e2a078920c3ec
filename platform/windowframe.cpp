// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowframe.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#ifdef FERN_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace fern {

namespace {

#ifdef FERN_HAVE_XCB
// Asks the X server for the window's _NET_FRAME_EXTENTS and gives nullopt off xcb, without a
// native window, when the property is missing or malformed, or when any side is 4096 device pixels
// or more; the caller then falls back to Qt's own measurement.
std::optional<QMargins> frameExtentsOnX11(const QWidget* window)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const WId id = window->internalWinId();
    if (!x11 || !id)
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    static const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return std::nullopt;
    const xcb_atom_t extents = atom->atom;
    std::free(atom);
    if (extents == XCB_ATOM_NONE)
        return std::nullopt;  // no window manager has announced frame extents
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(id), extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<QMargins> margins;
    // The value length is in bytes, so 16 means exactly four 32-bit sides.
    if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        // Left, right, top, bottom, in that order.
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        if (std::all_of(v, v + 4, [](uint32_t x) { return x < 4096; })) {
            // The window manager counts device pixels; the geometry these margins go with
            // counts Qt's logical pixels, fewer at a scale factor above 1.
            const double ratio = window->devicePixelRatioF() > 0 ? window->devicePixelRatioF() : 1.0;
            auto logical = [ratio](uint32_t x) { return int(std::lround(x / ratio)); };
            // QMargins takes left, top, right, bottom, so v[2] and v[1] change places: extents 4,
            // 4, 60, 4 at ratio 2 give margins 2, 30, 2, 2.
            margins = QMargins(logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3]));
        }
    }
    // The reply is freed on every path once the margins have been taken from it.
    std::free(reply);
    return margins;
}
#else
std::optional<QMargins> frameExtentsOnX11(const QWidget*) { return std::nullopt; }
#endif

}  // namespace

QMargins windowFrameMargins(const QWidget* window)
{
    if (std::optional<QMargins> stated = frameExtentsOnX11(window))
        return *stated;
    // Each side is held at 0 or more, so a frame Qt reports inside the client area never gives
    // negative margins.
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return QMargins(std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
                    std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom()));
}

// The client geometry grown by the frame on each side.
QRect outerFrame(const QWidget* window) { return window->geometry().marginsAdded(windowFrameMargins(window)); }

void placeOuterFrame(QWidget* window, const QRect& frame, const QMargins& margins)
{
    const QRect inner = frame.marginsRemoved(margins);
    // Width and height are held at 1 or more: a 100 x 30 frame with margins 2, 30, 2, 2 leaves an
    // inner height of -2, placed as 1.
    window->setGeometry(inner.left(), inner.top(), std::max(1, inner.width()), std::max(1, inner.height()));
}

}  // namespace fern
