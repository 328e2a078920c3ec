#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Per-process timing of extracting every icon of a library into a folder on disk, against
# icoutils' wrestool on the same file. Goal: fernscope-icons at least 3x faster, every file
# still written atomically and on disk when the command ends.
#   bench/compare_extract.sh [FILE.dll] [BUILD_DIR]
# Default file: Debian libwine's shell32.dll (184 icon groups), when installed; else a
# library of 184 icon groups made here from the test fixtures' kind of icons, by the
# engine's own fixture maker when the benchmarks were built.
# The output folders are on the disk that holds the build folder (not a memory file
# system), emptied before each run, outside the timing.
set -euo pipefail
build=${2:-$(dirname "$0")/../build}
build=$(cd "$build" && pwd)
icons="$build/app/fernscope-icons"
command -v wrestool >/dev/null || { echo "wrestool (icoutils) is not installed"; exit 1; }
work=$(mktemp -d "$build/compare-extract.XXXXXX")
trap 'rm -rf "$work"' EXIT
file=${1:-/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll}
if [ ! -f "$file" ]; then
  [ -x "$build/bench/make_icon_library" ] || { echo "no $file and no make_icon_library to make one"; exit 1; }
  file="$work/icons184.dll"
  "$build/bench/make_icon_library" 184 "$file"
fi
fstype=$(stat -f -c %T "$work")
echo "file: $file ($("$icons" list "$file" | head -1 | sed 's/.*: //')); output on $fstype; load: $(uptime | sed 's/.*load/load/')"
mkdir -p "$work/a" "$work/b"
ours=("$icons" extract "$file" --format ico -o "$work/a")
theirs=(wrestool -x --type=14 -o "$work/b" "$file")

if command -v hyperfine >/dev/null; then
  hyperfine -w 2 -r 20 --export-json "$work/times.json" \
    --prepare "rm -rf $work/a $work/b; mkdir -p $work/a $work/b" \
    "${ours[*]}" "${theirs[*]}" >/dev/null
  read -r mine theirs_ms < <(python3 -c 'import json,sys
r=json.load(open(sys.argv[1]))["results"]
print(r[0]["median"]*1e3, r[1]["median"]*1e3)' "$work/times.json")
else
  median_ms() {  # median wall time of a command over 20 runs, in milliseconds
    local times=() start end
    for _ in $(seq 20); do
      rm -rf "$work/a" "$work/b"; mkdir -p "$work/a" "$work/b"
      start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N)
      times+=($(( (end - start) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]/1000}'
  }
  mine=$(median_ms "${ours[@]}")
  theirs_ms=$(median_ms "${theirs[@]}")
fi
# Once more, untimed: every icon was written, and no temporary file was left.
rm -rf "$work/a"; mkdir -p "$work/a"
"${ours[@]}" >/dev/null
count=$("$icons" list "$file" | head -1 | sed 's/.*: \([0-9]*\) icon.*/\1/')
[ "$(ls -A "$work/a" | wc -l)" = "$count" ] || { echo "fernscope-icons did not write its $count files"; exit 1; }
awk -v m="$mine" -v t="$theirs_ms" 'BEGIN{r=t/m; printf "extract: fernscope-icons %.1f ms   wrestool -x %.1f ms   ratio %.2fx (goal >= 3.00x) %s\n", m, t, r, (r >= 3 ? "met" : "NOT MET")}'
