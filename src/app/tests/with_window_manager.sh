#!/usr/bin/env bash
# Runs a test program on an X server of its own, managed by openbox: what stays on top of what is
# the window manager's doing, and the suite's shared display has none (a window manager there
# would change the other tests' world). A missing X server or window manager fails the test:
# scripts/setup.sh installs both.
set -euo pipefail

for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with_window_manager: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb takes a free display itself and names it on descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if ! [ -s "$work/display" ]; then
  echo "with_window_manager: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# Its defaults, with no configuration or session of the user's.
XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

# The test program waits until the window manager has taken the display, and fails without one.
status=0
"$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$work/openbox.log" ]; then
  echo "with_window_manager: openbox said:" >&2
  cat "$work/openbox.log" >&2
fi
exit "$status"
