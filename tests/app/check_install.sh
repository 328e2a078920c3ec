#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The install step: installs the build into a scratch prefix and checks that everything a
# desktop needs is there and valid: both programs and the engine, the read-me, the desktop
# entry, the AppStream description, the thumbnailer and the application icon at each size.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
appid=org.fernscope.Fernscope
for f in bin/fernscope bin/fernscope-icons bin/fernscope-icons-engine; do
  [ -x "$prefix/$f" ] || fail "$f not installed"
done
[ -f "$prefix/share/doc/Fernscope/README.md" ] || fail "README.md not installed"
[ -f "$prefix/share/fernscope/readme.rtf" ] || fail "readme.rtf not installed"
[ ! -e "$prefix/bin/readme.rtf" ] || fail "readme.rtf installed among the programs"

desktop=$prefix/share/applications/$appid.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate on $desktop"
grep -qx 'Exec=fernscope %f' "$desktop" || fail "desktop entry does not start fernscope %f"
grep -qx 'Categories=Graphics;Viewer;' "$desktop" || fail "desktop entry categories"
appstreamcli validate --no-net "$prefix/share/metainfo/$appid.metainfo.xml" || fail "appstreamcli validate"

thumbnailer=$prefix/share/thumbnailers/fernscope.thumbnailer
grep -qx '\[Thumbnailer Entry\]' "$thumbnailer" || fail "thumbnailer group"
grep -qx 'Exec=fernscope-icons thumbnail %i %o %s' "$thumbnailer" || fail "thumbnailer Exec"
for mime in application/x-ms-dos-executable image/vnd.microsoft.icon image/x-win-bitmap \
            application/x-navi-animation image/wmf image/emf; do
  grep -q "^MimeType=.*$mime;" "$thumbnailer" || fail "thumbnailer lacks $mime"
done

[ -f "$prefix/share/icons/hicolor/scalable/apps/$appid.svg" ] || fail "scalable icon"
png_side() {  # width and height from a PNG's header
  od -An -tu1 -j16 -N8 "$1" | awk '{ print ($3 * 256 + $4) "x" ($7 * 256 + $8) }'
}
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$appid.png
  [ -f "$png" ] || fail "icon at $size"
  [ "$(png_side "$png")" = "${size}x${size}" ] || fail "icon at $size is $(png_side "$png")"
done

# The installed front end finds its installed engine: a thumbnail as a file manager asks.
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/fernscope-icons" thumbnail \
  "$prefix/share/icons/hicolor/scalable/apps/$appid.svg" "$prefix/thumb.png" 96 || fail "installed thumbnail"
[ "$(png_side "$prefix/thumb.png")" = "96x96" ] || fail "installed thumbnail size"
echo "install check passed"
