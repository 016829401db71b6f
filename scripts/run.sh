#!/usr/bin/env bash
# Sets up what is missing, builds the program (only the program and its manual, not the tests and
# benchmarks) in the release configuration and starts Kestrane on the bundled example data (or on
# the files given). Needs a display: an X11 or Wayland desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/build_env.sh

cmake --preset release
cmake --build --preset release --target kestrane

if [ $# -eq 0 ]; then
  set -- examples/two_lines.gm
fi
exec build/release/src/app/kestrane "$@"
