#!/usr/bin/env bash
# Sets up what is missing, builds the dev configuration (ASan + UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/build_env.sh

cmake --preset dev
cmake --build --preset dev

# One X server for the whole run: the OpenGL views need a real display, the rest run offscreen.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset dev -j "$(nproc)"
