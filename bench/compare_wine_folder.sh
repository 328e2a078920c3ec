#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Extracting every icon of every library in a folder, in one run each way:
#   fernscope-icons extract -r FOLDER -o DIR       (each icon group as one ICO of all its entries)
# against the loop people script with icoutils over the same files:
#   wrestool -x --type=14 per file, then icotool -x on each ICO it wrote (each entry as PNG);
# and, like for like, fernscope-icons against the wrestool -x loop alone (ICO files both).
# Goal: fernscope-icons at least 5x faster than the wrestool | icotool loop.
#   bench/compare_wine_folder.sh [FOLDER] [BUILD_DIR]
# Default folder: Debian libwine's x86_64-windows libraries, when installed. Each way runs
# three times into an emptied folder on the disk of the build folder; the median counts.
set -euo pipefail
folder=${1:-/usr/lib/x86_64-linux-gnu/wine/x86_64-windows}
build=${2:-$(dirname "$0")/../build}
build=$(cd "$build" && pwd)
icons="$build/app/fernscope-icons"
command -v wrestool >/dev/null && command -v icotool >/dev/null || { echo "icoutils is not installed"; exit 1; }
[ -d "$folder" ] || { echo "no such folder: $folder (apt-get install libwine)"; exit 1; }
work=$(mktemp -d "$build/compare-wine.XXXXXX")
trap 'rm -rf "$work"' EXIT
mapfile -t files < <(find "$folder" -maxdepth 1 -type f | sort)

ours_ico() { "$icons" extract "$folder" -o "$work/out" >/dev/null 2>&1 || true; }
ours_png() { "$icons" extract "$folder" --format png -o "$work/out" >/dev/null 2>&1 || true; }
# One output folder for the loop (wrestool names each file after its library), so that the
# loop starts no process but the two tools.
wrestool_loop() {
  local f
  for f in "${files[@]}"; do
    wrestool -x --type=14 -o "$work/out" "$f" 2>/dev/null || true
  done
}
wrestool_icotool_loop() {
  local f ico
  for f in "${files[@]}"; do
    wrestool -x --type=14 -o "$work/out" "$f" 2>/dev/null || true
    for ico in "$work/out/${f##*/}"_14_*.ico; do
      [ -e "$ico" ] && { icotool -x -o "$work/out" "$ico" 2>/dev/null || true; }
    done
  done
}
median_ms() {  # median wall time of three runs of a function, in milliseconds
  local times=() start end
  for _ in 1 2 3; do
    rm -rf "$work/out"; mkdir -p "$work/out"
    start=$(date +%s%N); "$@"; end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk 'NR==2{print $1/1000}'
}
count() { find "$work/out" -type f | wc -l; }

echo "folder: $folder (${#files[@]} files); output on $(stat -f -c %T "$work"); load: $(uptime | sed 's/.*load/load/')"
ico_ms=$(median_ms ours_ico); ico_files=$(count)
png_ms=$(median_ms ours_png); png_files=$(count)
wres_ms=$(median_ms wrestool_loop); wres_files=$(count)
loop_ms=$(median_ms wrestool_icotool_loop); loop_files=$(count)
report() {  # name, ours ms, ours files, theirs name, theirs ms, theirs files, goal
  awk -v n="$1" -v m="$2" -v mf="$3" -v tn="$4" -v t="$5" -v tf="$6" -v g="$7" 'BEGIN{
    r = t / m; printf "%-44s %8.1f ms (%5d files)   %-22s %8.1f ms (%5d files)   ratio %6.2fx", n, m, mf, tn, t, tf, r;
    if (g > 0) printf " (goal >= %.2fx) %s", g, (r >= g ? "met" : "NOT MET"); printf "\n" }'
}
report "fernscope-icons extract (ICO, all entries)" "$ico_ms" "$ico_files" "wrestool | icotool loop" "$loop_ms" "$loop_files" 5
report "fernscope-icons extract --format png" "$png_ms" "$png_files" "wrestool | icotool loop" "$loop_ms" "$loop_files" 0
report "fernscope-icons extract (ICO, all entries)" "$ico_ms" "$ico_files" "wrestool -x loop" "$wres_ms" "$wres_files" 0
