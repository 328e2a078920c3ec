#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Per-process timing of fernscope-icons against icoutils' wrestool on the same file:
# listing the icon groups and extracting them all. Goals: list 5x faster, extract 3x faster.
#   bench/compare_icoutils.sh [FILE.dll] [BUILD_DIR]
# Default file: Debian libwine's shell32.dll (184 icon groups), when installed.
set -euo pipefail
file=${1:-/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll}
build=${2:-$(dirname "$0")/../build}
icons="$build/app/fernscope-icons"
runs=50
command -v wrestool >/dev/null || { echo "wrestool (icoutils) is not installed"; exit 1; }
[ -f "$file" ] || { echo "no such file: $file"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

time_ms() {  # mean wall time of a command over $runs runs, in milliseconds
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000 ))
}

ours=$(time_ms "$icons" list "$file")
theirs=$(time_ms wrestool -l --type=14 "$file")
echo "list:    fernscope-icons ${ours} us   wrestool -l ${theirs} us   ratio $(awk "BEGIN{printf \"%.1f\", $theirs/$ours}")x"
runs=10
mkdir -p "$work/a" "$work/b"
ours=$(time_ms "$icons" extract "$file" -o "$work/a")
theirs=$(time_ms wrestool -x --type=14 -o "$work/b" "$file")
echo "extract: fernscope-icons ${ours} us   wrestool -x ${theirs} us   ratio $(awk "BEGIN{printf \"%.1f\", $theirs/$ours}")x"
