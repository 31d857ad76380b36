#!/usr/bin/env bash
# Starts the built application on a temporary folder under a virtual X server with the
# accessibility bus of a private D-Bus session, and lets accessibility_smoke.py look at
# it through AT-SPI, as a screen reader would. Everything it starts is private to the run
# (home, runtime folder, X display, session bus), so that runs in parallel do not meet.
#   accessibility-smoke.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# The system Python has the AT-SPI bindings (a Python earlier on PATH may not).
python=/usr/bin/python3

if [ "${1:-}" != "--inside" ]; then
  program="$1"
  for tool in dbus-run-session Xvfb "$python"; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps" >&2; exit 1; }
  done
  "$python" -c 'import pyatspi' 2>/dev/null || { echo "missing python3-pyatspi: run scripts/install-deps" >&2; exit 1; }

  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home" "$work/files" "$work/runtime"
  chmod 700 "$work/runtime"
  touch "$work/files/first.txt" "$work/files/second.jpg"
  # The session bus, and the accessibility bus it starts on demand, take their sockets
  # from these.
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
  export XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/runtime"
  export QV_SMOKE_WORK="$work"
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
  status=0
  timeout --kill-after=10 100 dbus-run-session -- bash "$0" --inside "$program" || status=$?
  exit "$status"
fi

program="$2"
work="$QV_SMOKE_WORK"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR HOME 2>/dev/null || true

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$program" "$work/files" &
app=$!
# The application first, so that SIGTERM lets it save and quit before the display goes.
pids=("$app" "${pids[@]}")
"$python" "$here/accessibility_smoke.py" --files "$work/files"
