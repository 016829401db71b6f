#!/usr/bin/env bash
# Makes the example files of examples/ again. The two data files come from analytic fields
# (scripts/make_example_data.py); everything else is made by the program itself: its window,
# driven offscreen, opens examples/two_lines.gm, puts the known models of
# src/app/examples/example_models.h in place and writes what its own engines compute (the
# project with a mesh and a polygon model, the VES, MT, seismic and TEM soundings of line 1, its
# boreholes and the plan background).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/build_env.sh

python3 scripts/make_example_data.py examples/two_lines.gm examples/areal_grid.gm
cmake --preset release
cmake --build --preset release --target make_examples
QT_QPA_PLATFORM=offscreen build/release/src/app/make_examples examples
