#!/usr/bin/env bash
# Runs a test program on a private virtual X server with Qt's xcb platform, for what the
# offscreen platform cannot do: a drag, whose event loop the offscreen platform never runs.
#   under-xvfb.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "missing Xvfb: run scripts/install-deps" >&2; exit 1; }
work="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$@"
