#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
stop_servers() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  xvfb="" wm=""
}
cleanup() {
  stop_servers
  rm -rf "$tmp"
}
trap cleanup EXIT

# Starts Xvfb on a display it chooses itself and openbox (stock configuration, not the user's)
# on it; returns non-zero when either does not come up.
start_servers() {
  : >"$tmp/display"
  Xvfb -displayfd 3 -screen 0 "${FERN_SMOKE_SCREEN:-1024x768x24}" -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$tmp/display" ]; then
    echo "x11-smoke: Xvfb did not start"
    cat "$tmp/xvfb.log"
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$tmp/display")"

  XDG_CONFIG_HOME="$tmp/config" openbox --sm-disable >"$tmp/wm.log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  echo "x11-smoke: openbox did not start on $DISPLAY"
  cat "$tmp/wm.log"
  return 1
}

# Servers started at the same moment on a machine with a fresh /tmp can race for the same display
# and one of them is left with a display nobody can open; a new server picks another one.
started=""
for attempt in 1 2 3; do
  if start_servers; then
    started=1
    break
  fi
  echo "x11-smoke: attempt $attempt failed, starting again"
  stop_servers
done
[ -n "$started" ] || exit 1

QT_QPA_PLATFORM=xcb "$prog" "$@"
