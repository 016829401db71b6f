#!/usr/bin/env bash
# Sets up what is missing, builds the release configuration and starts Kestrane on the bundled
# example data (or on the files given).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1

cmake --preset release
cmake --build --preset release

if [ $# -eq 0 ]; then
  set -- examples/two_lines.gm
fi
exec build/release/src/app/kestrane "$@"
