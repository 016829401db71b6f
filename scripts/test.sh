#!/usr/bin/env bash
# Sets up what is missing, builds the dev configuration (ASan + UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

cmake --preset dev
cmake --build --preset dev

# One X server for the whole run: the OpenGL views need a real display, the rest run offscreen.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset dev -j "$(nproc)"
