#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release build's Debian package, installs it on this machine, checks the
# installed program and its desktop files, then removes it and checks that nothing it
# installed is left. Run as root, after scripts/deps.sh.
#   check-package.sh WINDOWS_LIBRARY   (a PE file with an icon, for the thumbnailer)
set -euo pipefail
cd "$(dirname "$0")/.."
library=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERNSCOPE_TESTS=OFF -DFERNSCOPE_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/fernscope_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/fernscope_*.deb)
[ -f "${debs[0]}" ] || fail "no package was made"
deb=$(realpath "${debs[0]}")
echo "package: $deb"
dpkg-deb --field "$deb" Depends

work=$(mktemp -d)
trap 'rm -rf "$work"; dpkg -r fernscope >/dev/null 2>&1 || true' EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
dpkg-query -L fernscope | sort > "$work/files"

appid=org.fernscope.Fernscope
[ "$(command -v fernscope)" = /usr/bin/fernscope ] || fail "fernscope is not /usr/bin/fernscope"
version=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen fernscope --version)
echo "$version" | grep -q "$(dpkg-deb --field "$deb" Version)" || fail "fernscope --version says '$version'"
[ -f /usr/share/fernscope/readme.rtf ] || fail "readme.rtf not installed"
desktop-file-validate /usr/share/applications/$appid.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/$appid.metainfo.xml || fail "appstreamcli validate"

# The thumbnailer's own command, as a file manager runs it, without a display.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/fernscope.thumbnailer)
[ -n "$exec_line" ] || fail "the thumbnailer has no Exec line"
read -r -a command <<< "$exec_line"
for i in "${!command[@]}"; do
  case ${command[$i]} in
    %i) command[$i]=$library ;;
    %o) command[$i]=$work/thumb.png ;;
    %s) command[$i]=128 ;;
  esac
done
(cd / && env -i PATH=/usr/bin:/bin HOME="$work" "${command[@]}") || fail "the thumbnailer failed on $library"
[ "$(head -c 8 "$work/thumb.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "the thumbnail is no PNG"

dpkg -r fernscope >/dev/null
left=0
while IFS= read -r f; do
  if [ -e "$f" ] && [ ! -d "$f" ]; then
    echo "left after removal: $f" >&2
    left=1
  fi
done < "$work/files"
[ "$left" = 0 ] || fail "files left after dpkg -r"
! dpkg-query -W fernscope >/dev/null 2>&1 || [ "$(dpkg-query -W -f='${Status}' fernscope)" != "install ok installed" ] ||
  fail "the package is still installed"
echo "package check passed: $(basename "$deb")"
