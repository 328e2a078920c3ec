#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Thumbnails per process, as file managers make them (256 px, one process per file):
# `fernscope-icons thumbnail` against gdk-pixbuf-thumbnailer and vipsthumbnail on a JPEG of
# 6000 x 4000, a PNG (16-bit and 8-bit RGB), a WebP (lossy and lossless) and a TIFF of
# 4000 x 3000, a BMP of 6000 x 4000 and an SVG of a few thousand paths with text; and against
# icoutils (`wrestool -x --type=14 --name=NAME`, the group name found in advance, then
# `icotool -x` of the ICO it wrote: icotool cannot read a pipe) on a small program and a small
# library of libwine, when it is installed. Every row names its kind. Wall time is the median
# over every run of hyperfine, the commands of a row taken in turn round after round so that
# a change of the machine's load falls on all of them alike; peak memory (maximum resident
# set) is the largest of three runs under /usr/bin/time. Goal: faster than the best peer and
# under 64 MB on every row. Prints a Markdown table.
#   bench/compare_thumbnails.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
rounds=${2:-5}
icons=$(realpath "$build/app/fernscope-icons")
wine=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
size=256
command -v hyperfine >/dev/null || { echo "hyperfine is not installed"; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed"; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed"; exit 1; }
[ -x "$icons" ] || { echo "no $icons: build first"; exit 1; }
work=$(mktemp -d /tmp/compare_thumbnails.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The pictures: a photograph-like scene (fractal plasma, shapes and fine grain), so that
# every format has real detail to compress and decode.
echo "making the pictures in $work ..." >&2
convert -seed 7 -size 1500x1000 plasma:fractal -blur 0x1 -resize 6000x4000! \
  -fill '#c02020' -draw 'circle 1800,1600 1800,2600' -fill '#f0f0f0' -draw 'rectangle 3900,300 5400,1000' \
  -attenuate 0.3 +noise Gaussian "$work/scene.ppm"
convert "$work/scene.ppm" -quality 90 "$work/photo.jpg"
convert "$work/scene.ppm" -resize 4000x3000! "$work/scene43.ppm"
convert "$work/scene43.ppm" "$work/picture.png"
convert "$work/scene43.ppm" -depth 8 "$work/picture8.png"
convert "$work/scene43.ppm" -quality 90 "$work/picture.webp"
convert "$work/scene43.ppm" -define webp:lossless=true "$work/lossless.webp"
convert "$work/scene43.ppm" -compress lzw "$work/picture.tif"
convert "$work/scene.ppm" -type TrueColor "BMP3:$work/picture.bmp"
awk 'BEGIN {
  srand(7); print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"800\" viewBox=\"0 0 1200 800\">";
  for (i = 0; i < 3600; i++) {
    x = rand() * 1200; y = rand() * 800;
    printf "<path d=\"M%.1f %.1fl%.1f %.1fq%.1f %.1f %.1f %.1fz\" fill=\"#%06x\" fill-opacity=\"0.6\"/>\n",
      x, y, rand() * 80 - 40, rand() * 80 - 40, rand() * 60, rand() * 60, rand() * 90 - 45, rand() * 90, int(rand() * 16777215) }
  for (i = 0; i < 40; i++)
    printf "<text x=\"%d\" y=\"%d\" font-family=\"sans-serif\" font-size=\"24\">Request %d</text>\n", 20 + (i % 4) * 290, 40 + int(i / 4) * 75, i
  print "</svg>" }' > "$work/drawing.svg"
rm -f "$work/scene.ppm" "$work/scene43.ppm"

# Rows: label|input|kind (picture: the thumbnailers; program: icoutils with the group name).
rows=(
  "JPEG 6000 x 4000 (quality 90)|$work/photo.jpg|picture"
  "PNG 4000 x 3000 (16-bit RGB)|$work/picture.png|picture"
  "PNG 4000 x 3000 (8-bit RGB)|$work/picture8.png|picture"
  "WebP 4000 x 3000 (lossy)|$work/picture.webp|picture"
  "WebP 4000 x 3000 (lossless)|$work/lossless.webp|picture"
  "TIFF 4000 x 3000 (LZW)|$work/picture.tif|picture"
  "BMP 6000 x 4000 (24-bit, 72 MB)|$work/picture.bmp|picture"
  "SVG (3,600 paths and text)|$work/drawing.svg|picture"
)
if command -v wrestool >/dev/null && command -v icotool >/dev/null; then
  for f in hh.exe comdlg32.dll; do
    what=program
    [ "${f##*.}" = dll ] && what=library
    [ -f "$wine/$f" ] && rows+=("$f ($what, $(( $(stat -c %s "$wine/$f") / 1024 )) KB)|$wine/$f|program")
  done
fi

# The commands of a row, one a line: name<TAB>command (run by sh, in $work).
commands_for() {
  local input=$1 kind=$2
  printf 'Fernscope\t%q thumbnail %q %q %d\n' "$icons" "$input" "$work/out-fernscope.png" "$size"
  if [ "$kind" = picture ]; then
    command -v gdk-pixbuf-thumbnailer >/dev/null &&
      printf 'gdk-pixbuf-thumbnailer\tgdk-pixbuf-thumbnailer -s %d %q %q\n' "$size" "$input" "$work/out-gdk.png"
    command -v vipsthumbnail >/dev/null &&
      printf 'vipsthumbnail\tvipsthumbnail %q -s %d -o %q\n' "$input" "$size" "$work/out-vips.png"
  else
    local name
    name=$(wrestool -l --type=14 "$input" | head -1 | sed -E "s/.*--name=('?)([^' ]*)\1 .*/\2/")
    printf 'wrestool + icotool\twrestool -x --type=14 --name=%q -o %q %q && icotool -x -o %q %q\n' \
      "$name" "$work/group.ico" "$input" "$work/icons" "$work/group.ico"
  fi
}
mkdir -p "$work/icons"

peers=("gdk-pixbuf-thumbnailer" "vipsthumbnail" "wrestool + icotool")
declare -A times memory
for row in "${rows[@]}"; do
  IFS='|' read -r label input kind <<<"$row"
  echo "$label ..." >&2
  mapfile -t cmds < <(commands_for "$input" "$kind")
  # A tool that fails on the input has no figure in its row.
  usable=()
  for c in "${cmds[@]}"; do
    name=${c%%$'\t'*}
    if (cd "$work" && sh -c "${c#*$'\t'}") >/dev/null 2>&1; then
      usable+=("$c")
    else
      times["$label|$name"]="fails"
    fi
  done
  : >"$work/samples"
  for ((r = 0; r < rounds; r++)); do
    for c in "${usable[@]}"; do
      name=${c%%$'\t'*}
      hyperfine --style none --warmup 1 --runs 5 --export-json "$work/run.json" "cd $work && ${c#*$'\t'}" >/dev/null 2>&1
      python3 -c 'import json,sys; [print(sys.argv[1] + "\t" + str(t)) for t in json.load(open(sys.argv[2]))["results"][0]["times"]]' \
        "$name" "$work/run.json" >>"$work/samples"
    done
  done
  for c in "${usable[@]}"; do
    name=${c%%$'\t'*}
    times["$label|$name"]=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$work/samples" | sort -g |
      awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f s", m }')
    peak=0
    for _ in 1 2 3; do
      kb=$( (cd "$work" && /usr/bin/time -f %M sh -c "${c#*$'\t'}" 2>&1 >/dev/null) | tail -1)
      ((kb > peak)) && peak=$kb
    done
    memory["$label|$name"]=$(awk -v k="$peak" 'BEGIN { printf "%.0f MB", k / 1024 }')
  done
done

echo "| input | Fernscope | gdk-pixbuf-thumbnailer | vipsthumbnail | wrestool + icotool |"
echo "|---|---|---|---|---|"
for row in "${rows[@]}"; do
  IFS='|' read -r label _ _ <<<"$row"
  line="| $label"
  for name in Fernscope "${peers[@]}"; do
    t=${times["$label|$name"]:-}
    if [ -z "$t" ]; then line+=" | –"
    elif [ "$t" = fails ]; then line+=" | fails"
    else line+=" | $t, ${memory["$label|$name"]}"; fi
  done
  echo "$line |"
done
