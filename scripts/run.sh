#!/usr/bin/env bash
# Sets up what is missing, builds the program (only the program and its manual, not the tests and
# benchmarks) in the release configuration and starts Kestrane on the bundled example data (or on
# the files given). Needs a display: an X11 or Wayland desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
# Qt wants a private runtime folder; a session without one (ssh, su, containers) gets its own.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

cmake --preset release
cmake --build --preset release --target kestrane

if [ $# -eq 0 ]; then
  set -- examples/two_lines.gm
fi
exec build/release/src/app/kestrane "$@"
