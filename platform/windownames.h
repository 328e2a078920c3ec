// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names the windows are registered and found under, and carry as their object names. One
// list, so that a window asked for by one library is the window another registered.

#include <QLatin1StringView>

namespace fern::windowname {

inline constexpr QLatin1StringView mainWindow{"Form1"};
inline constexpr QLatin1StringView settings{"Form2"};
inline constexpr QLatin1StringView fileMaintenance{"Filemaint"};
inline constexpr QLatin1StringView about{"AboutForm"};
inline constexpr QLatin1StringView extractFolder{"setdirfrm"};
inline constexpr QLatin1StringView editor{"editform"};
inline constexpr QLatin1StringView graphicViewer{"picform"};
inline constexpr QLatin1StringView textViewer{"txtform"};
inline constexpr QLatin1StringView toolWindow{"picformmdi"};

}  // namespace fern::windowname
