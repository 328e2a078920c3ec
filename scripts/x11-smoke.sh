#!/usr/bin/env bash
# Runs a test program on a private X server (Xvfb) under a real window manager (openbox), so
# that windows get frames as on a desktop. Usage: x11-smoke.sh PROGRAM [ARGS...]
# Exits 77 (reported as skipped by CTest) when Xvfb, openbox or the X utilities are missing.
# FERN_SMOKE_SCREEN sets the screen (default 1024x768x24); QT_SCALE_FACTOR passes through.
set -u
prog="$1"
shift
for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "x11-smoke: $tool is not installed; skipped"
    exit 77
  fi
done

tmp=$(mktemp -d)
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb chooses a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${FERN_SMOKE_SCREEN:-1024x768x24}" -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  echo "x11-smoke: Xvfb did not start"
  cat "$tmp/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"

# openbox with its stock configuration, not the user's.
XDG_CONFIG_HOME="$tmp/config" openbox --sm-disable >"$tmp/wm.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "x11-smoke: openbox did not start"
  cat "$tmp/wm.log"
  exit 1
fi

QT_QPA_PLATFORM=xcb "$prog" "$@"
