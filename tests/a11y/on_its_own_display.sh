#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under an X server and a session bus of its own. Other test runs on the machine
# may hold X servers too, also unseen ones in other folders whose sockets share the abstract
# namespace: the display is picked at random among those nobody listens on, and picked again if
# the server cannot take it. dbus-run-session starts the accessibility bus on demand; its launcher
# is an X client that comes and goes, and the server must not reset when it leaves (-noreset),
# or a program connecting just then is turned away.
set -euo pipefail
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

taken() {
  [ -e "/tmp/.X$1-lock" ] || grep -q "/tmp/.X11-unix/X$1\$" /proc/net/unix
}

for _ in $(seq 20); do
  display=$((100 + RANDOM % 9000))
  taken "$display" && continue
  : >"$work/ready"
  Xvfb ":$display" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/ready" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 300); do
    grep -q . "$work/ready" && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  grep -q . "$work/ready" && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
done
if [ -z "$xvfb" ]; then
  echo "no X server could be started" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$display"
# The test runs elsewhere draw offscreen; these programs must show on this display.
QT_QPA_PLATFORM=xcb
export DISPLAY QT_QPA_PLATFORM
status=0
dbus-run-session -- "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the X server on $DISPLAY said:" >&2
  cat "$work/xvfb.log" >&2
fi
exit "$status"
