#!/usr/bin/env bash
# Runs a command under an X server and a session bus of its own: Xvfb picks a free display itself,
# so runs side by side never share one; dbus-run-session starts the accessibility bus on demand.
set -euo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 300); do
  grep -q . "$work/display" 2>/dev/null && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=":$(head -1 "$work/display")"
# The test runs elsewhere draw offscreen; these programs must show on this display.
QT_QPA_PLATFORM=xcb
export DISPLAY QT_QPA_PLATFORM
dbus-run-session -- "$@"
